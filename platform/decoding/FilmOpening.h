#pragma once
// Opening a film for decoding: the container read far enough to know its streams, within a
// deadline, and the stream that holds its picture.
#include <chrono>
#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;

namespace decoding {

class FrameMemory;

using Deadline = std::chrono::steady_clock::time_point;

// How long a film's reading may go on. A fixed deadline bounds a reading that someone waits
// for (a frame read for a client). With patience the reading is cut off only once the file has
// given no byte for that long: a file that stalls (a dead share) still ends, while one read
// slowly on a starved machine (dozens of cells opening beside other work) is read to the end.
struct ReadingLimit {
    Deadline deadline = Deadline::max();
    std::chrono::milliseconds patience{0};  // 0: the deadline stands as it is
    const AVFormatContext *format = nullptr;  // whose bytes tell the progress
    std::int64_t bytesSeen = -1;

    // Moves the deadline on where bytes came since the last look; true once it has passed.
    bool Passed();
    // A picture came out: the reading goes on (its bytes may have come long before).
    void Progressed();
};

// The file (the path's bytes as they are) with its streams known; nullptr when it cannot be
// read or the limit passes first. A limit, when given, is watched for as long as the film is
// read (it may be moved on later).
AVFormatContext *OpenFilm(const std::string &path, ReadingLimit *limit);
// The film's picture stream, -1 where it has none (a cover picture of a sound file is none).
int PictureStream(AVFormatContext *format);
// The decoder of a stream, opened with so many threads (0: as the machine suits); a picture
// seen small is decoded without in-loop deblocking and on the decoder's fast paths where they
// still decode the whole picture, which cannot be seen at a fraction of the size but cost a good
// share of the work. Its pictures come from `pictures` where given (which outlives it). nullptr
// where the stream cannot be decoded.
AVCodecContext *OpenStreamDecoder(const AVStream *stream, int threads, bool smallPictures = false,
                                  FrameMemory *pictures = nullptr);

}  // namespace decoding
