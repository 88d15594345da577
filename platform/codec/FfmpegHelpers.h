#pragma once
// Small pieces of the FFmpeg libraries' use shared by the codec layer's files.
#include <QString>

#include "platform/codec/CodecTypes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// The library's text for an error code.
QString ErrorText(int code);
// The muxer of a container named by its extension ("avi", "mp4", "mov", "mpg", "mkv").
const AVOutputFormat *ContainerFormat(const QString &container);
AVCodecID CodecId(VideoCodec codec);
const AVCodec *VideoEncoder(VideoCodec codec);
// Takes every packet the encoder has ready and writes it into the stream. Throws CodecError.
void WriteEncodedPackets(AVCodecContext *encoder, AVStream *stream, AVFormatContext *target);
// An empty audio frame of the encoder's sample layout.
AVFrame *AudioFrame(const AVCodecContext *encoder, int samples);
// The quality every render uses: x264's medium preset at its default quality for H.264, a
// fixed quantiser of 3 for MPEG-4 and Motion JPEG.
void ConfigureQuality(AVCodecContext *encoder, VideoCodec codec);
// The source opened with its streams' parameters read (which decodes its first frames).
// Throws CodecError (OpenSource).
AVFormatContext *OpenSourceFile(const QString &path);
// A copied packet's times made to rise where the source's do not quite (a repeated or stepped
// back time of a few units, which a muxer refuses): its decoding time becomes one past the last
// one written in its stream, and its presentation time no earlier. last follows the stream.
void KeepTimesRising(AVPacket *packet, std::int64_t &last);
