#pragma once
// The source's audio on its way into the new file: its packets copied where the container can
// hold the codec, otherwise decoded and encoded at 128 kbit/s (MP2 in program streams, MP3 in
// AVI, AAC elsewhere). Times are moved so that the file's start stays at 0 and the audio stays
// in step with the video.
#include <QString>
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

class AudioPass {
public:
    // Adds the audio stream to the target before its header is written. Throws CodecError.
    AudioPass(AVStream *source, AVFormatContext *target, const QString &container, std::int64_t origin);
    ~AudioPass();
    AudioPass(const AudioPass &) = delete;
    AudioPass &operator=(const AudioPass &) = delete;

    bool Copies() const { return !encoder_; }
    void Write(AVPacket *packet);
    void Finish();

private:
    void encodeFrom(const AVFrame *decoded);
    void encodeFifo(bool last);
    void sendAndWrite(AVFrame *frame);

    AVStream *source_;
    AVFormatContext *target_;
    AVStream *stream_ = nullptr;
    std::int64_t originInSource_;
    AVCodecContext *decoder_ = nullptr;
    AVCodecContext *encoder_ = nullptr;
    SwrContext *resampler_ = nullptr;
    AVAudioFifo *fifo_ = nullptr;
    std::int64_t nextPts_ = AV_NOPTS_VALUE;  // in samples of the encoder's rate
};
