#pragma once
// The source's sound and subtitle tracks on their way into the new file, beside the video the
// writer makes: every sound track (copied or encoded, see AudioPass) and every subtitle track
// the container can hold (copied), in the source's order, with their language and title.
// What the container cannot hold is left out and listed. The source is read by a demuxer of
// its own, as far as the video written.
#include <QString>

#include "platform/codec/CodecTypes.h"
#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

class AudioPass;

class SideTracks {
public:
    // Adds the tracks' streams to the target before its header is written; takes the opened
    // source. zero: the time on the source's clock, in seconds, that becomes the target's 0 (the
    // picture's, so that every track keeps its place against it). videoLate: the seconds by
    // which the video's first picture comes after the file's start (the pictures its encoder
    // holds back to reorder them). Throws CodecError (OpenSource where a sound track that must
    // be encoded cannot be decoded; Create where its encoder cannot be opened).
    SideTracks(AVFormatContext *source, AVFormatContext *target, const QString &container, double zero,
               double videoLate);
    ~SideTracks();
    SideTracks(const SideTracks &) = delete;
    SideTracks &operator=(const SideTracks &) = delete;

    // Writes the tracks' packets up to the time in seconds on the target's clock. Throws
    // CodecError (Failed).
    void WriteUntil(double seconds);
    // Writes the rest and what the encoders still hold.
    void Finish();
    const std::vector<LeftOutTrack> &LeftOut() const { return leftOut_; }

private:
    struct Track {
        std::unique_ptr<AudioPass> sound;
        AVStream *copy = nullptr;  // a subtitle track's stream in the target
        std::int64_t lastDts = AV_NOPTS_VALUE;
    };
    void write(Track &track, AVPacket *packet);

    AVFormatContext *source_;
    AVFormatContext *target_;
    std::int64_t origin_ = 0;            // the target's 0 on the source's clock, in AV_TIME_BASE units
    std::vector<std::unique_ptr<Track>> tracks_;  // by the source's stream index; null: not kept
    std::vector<LeftOutTrack> leftOut_;
    AVPacket *next_ = nullptr;
    bool end_ = false;
};
