#pragma once
// Opening a film for decoding: the container read far enough to know its streams, within a
// deadline, and the stream that holds its picture.
#include <chrono>
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;

namespace decoding {

class FrameMemory;

using Deadline = std::chrono::steady_clock::time_point;

// The file (the path's bytes as they are) with its streams known; nullptr when it cannot be
// read or the deadline passes first. A deadline, when given, is watched for as long as the
// film is read (it may be moved on later).
AVFormatContext *OpenFilm(const std::string &path, const Deadline *deadline);
// The film's picture stream, -1 where it has none (a cover picture of a sound file is none).
int PictureStream(AVFormatContext *format);
// The decoder of a stream, opened with so many threads (0: as the machine suits); a picture
// seen small is decoded without in-loop deblocking and on the decoder's fast paths, which
// cannot be seen at a fraction of the size but cost a good share of the work. Its pictures
// come from `pictures` where given (which outlives it). nullptr where the stream cannot be
// decoded.
AVCodecContext *OpenStreamDecoder(const AVStream *stream, int threads, bool smallPictures = false,
                                  FrameMemory *pictures = nullptr);

}  // namespace decoding
