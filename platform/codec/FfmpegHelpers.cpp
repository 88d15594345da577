/*
 * Thin helpers over the FFmpeg libraries: error text, container and codec lookup, encoder quality
 * settings, packet draining, audio frame allocation, opening a source and mending packet times.
 * Failures become CodecError carrying the library's own message, and the helpers free what they
 * allocated before throwing.
 */
#include "platform/codec/FfmpegHelpers.h"

extern "C" {
#include <libavutil/opt.h>
}

QString ErrorText(int code) {
    // Zeroed, so the text ends even when nothing is written into it.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

const AVOutputFormat *ContainerFormat(const QString &container) {
    // The program stream container is named mpg, but its muxer is mpeg; any other name yields
    // null.
    static const struct { const char *extension, *muxer; } formats[] = {
        {"avi", "avi"}, {"mp4", "mp4"}, {"mov", "mov"}, {"mpg", "mpeg"}, {"mkv", "matroska"}};
    for (const auto &f : formats)
        if (container == QLatin1String(f.extension)) return av_guess_format(f.muxer, nullptr, nullptr);
    return nullptr;
}

AVCodecID CodecId(VideoCodec codec) {
    switch (codec) {
    case VideoCodec::Mpeg4Part2: return AV_CODEC_ID_MPEG4;
    case VideoCodec::H264: return AV_CODEC_ID_H264;
    case VideoCodec::MotionJpeg: return AV_CODEC_ID_MJPEG;
    }
    return AV_CODEC_ID_NONE;
}

const AVCodec *VideoEncoder(VideoCodec codec) {
    // H.264 is asked for by name so that x264, whose preset and crf options ConfigureQuality sets,
    // is the one found; null when it is not built in.
    if (codec == VideoCodec::H264) return avcodec_find_encoder_by_name("libx264");
    return avcodec_find_encoder(CodecId(codec));
}

void ConfigureQuality(AVCodecContext *e, VideoCodec codec) {
    if (codec == VideoCodec::H264) {
        av_opt_set(e->priv_data, "preset", "medium", 0);
        av_opt_set(e->priv_data, "crf", "23", 0);
        return;
    }
    // global_quality is in lambda units, so quantiser 3 is FF_QP2LAMBDA times 3; with QSCALE every
    // frame uses it.
    e->flags |= AV_CODEC_FLAG_QSCALE;
    e->global_quality = FF_QP2LAMBDA * 3;
    e->gop_size = 12;
    // Motion JPEG in limited-range 4:2:0 is what every player reads, but not the strict standard.
    if (codec == VideoCodec::MotionJpeg) e->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
}

void WriteEncodedPackets(AVCodecContext *encoder, AVStream *stream, AVFormatContext *target) {
    AVPacket *packet = av_packet_alloc();
    int r;
    // The loop ends when the encoder needs more input (EAGAIN) or is fully drained (EOF); any
    // other code throws. The packet is freed before throwing.
    while ((r = avcodec_receive_packet(encoder, packet)) >= 0) {
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        r = av_interleaved_write_frame(target, packet);
        if (r < 0) {
            av_packet_free(&packet);
            throw CodecError(CodecError::Kind::Failed, ErrorText(r));
        }
    }
    av_packet_free(&packet);
    if (r != AVERROR(EAGAIN) && r != AVERROR_EOF) throw CodecError(CodecError::Kind::Failed, ErrorText(r));
}

AVFrame *AudioFrame(const AVCodecContext *encoder, int samples) {
    AVFrame *frame = av_frame_alloc();
    frame->format = encoder->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
    frame->sample_rate = encoder->sample_rate;
    frame->nb_samples = samples;
    // Alignment 0 lets the library choose.
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        throw CodecError(CodecError::Kind::Failed, QStringLiteral("out of memory"));
    }
    return frame;
}

AVFormatContext *OpenSourceFile(const QString &path) {
    const QByteArray name = path.toUtf8();
    AVFormatContext *in = nullptr;
    int r = avformat_open_input(&in, name.constData(), nullptr, nullptr);
    if (r >= 0 && (r = avformat_find_stream_info(in, nullptr)) >= 0) return in;
    // Also reached when the open itself failed; the call takes a null context and leaves in null.
    avformat_close_input(&in);
    throw CodecError(CodecError::Kind::OpenSource, ErrorText(r));
}

void KeepTimesRising(AVPacket *packet, std::int64_t &last) {
    if (packet->dts == AV_NOPTS_VALUE) return;
    // Example: with last at 100, a packet with dts 100 and pts 99 becomes dts 101, pts 101, and
    // last becomes 101.
    if (last != AV_NOPTS_VALUE && packet->dts <= last) packet->dts = last + 1;
    if (packet->pts != AV_NOPTS_VALUE && packet->pts < packet->dts) packet->pts = packet->dts;
    last = packet->dts;
}
