#pragma once
// A sound track of the source on its way into the new file: its packets copied where the
// container can hold the codec, otherwise decoded and encoded at 128 kbit/s (MP2 in program
// streams, MP3 in AVI, AAC elsewhere). Times are moved by the target's 0 on the source's clock,
// so that the sound stays in step with the video.
//
// AVI holds a sound as a plain run of samples from the file's start: no time of its first
// sample and no encoder delay, while its video may start late (a picture held back to reorder
// pictures puts every other stream's times later by as much, but not the sound's). Players
// there play MP3, MP2, AC3 and PCM, and a copy of those is in step only when it starts with the
// file and the video does too; any other sound is encoded, its first samples dropped or silence
// put before them so that what plays at a time is what the source has then.
#include <QString>
#include <cstdint>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

class AudioPass {
public:
    // Adds the track's stream to the target before its header is written; origin is the time
    // on the source's clock that becomes the target's 0, in AV_TIME_BASE units, videoLate the
    // seconds by which the video's first picture comes after it. Nothing when the track can
    // neither be copied nor decoded (no decoder for its codec). Throws CodecError (OpenSource where its decoder refuses it,
    // Create where the encoder cannot be opened).
    static std::unique_ptr<AudioPass> Make(AVStream *source, AVFormatContext *target, const QString &container,
                                           std::int64_t origin, double videoLate);
    AudioPass(AVStream *source, AVFormatContext *target, const QString &container, std::int64_t origin,
              double videoLate);
    ~AudioPass();
    AudioPass(const AudioPass &) = delete;
    AudioPass &operator=(const AudioPass &) = delete;

    bool Copies() const { return !encoder_; }
    AVStream *Stream() const { return stream_; }
    void Write(AVPacket *packet);
    void Finish();

private:
    void encodeFrom(const AVFrame *decoded);
    void encodeFifo(bool last);
    void writeSilence(int samples);
    void sendAndWrite(AVFrame *frame);

    AVStream *source_;
    AVFormatContext *target_;
    AVStream *stream_ = nullptr;
    std::int64_t originInSource_;
    bool cutAtZero_ = false;  // the container holds no time before 0 (see startsAtZero)
    AVCodecContext *decoder_ = nullptr;
    AVCodecContext *encoder_ = nullptr;
    SwrContext *resampler_ = nullptr;
    AVAudioFifo *fifo_ = nullptr;
    std::int64_t nextPts_ = AV_NOPTS_VALUE;  // in samples of the encoder's rate
    bool startsWithFile_ = false;            // AVI: the first sample plays at the file's start
    double videoLate_ = 0;
    std::int64_t dropSamples_ = 0;           // of the decoded sound, before any is encoded
    std::int64_t lastDts_ = AV_NOPTS_VALUE;  // of the copied packets, in the target's time base
};
