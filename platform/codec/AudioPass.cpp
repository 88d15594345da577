#include "platform/codec/AudioPass.h"

#include "platform/codec/FfmpegHelpers.h"
#include "platform/codec/CodecTypes.h"

namespace {

bool containerHolds(const AVFormatContext *target, const QString &container, AVCodecID id) {
    if (container == QLatin1String("mpg")) {
        // What the program stream muxer accepts.
        for (AVCodecID ok : {AV_CODEC_ID_MP1, AV_CODEC_ID_MP2, AV_CODEC_ID_MP3, AV_CODEC_ID_PCM_DVD,
                             AV_CODEC_ID_PCM_S16BE, AV_CODEC_ID_AC3, AV_CODEC_ID_DTS})
            if (id == ok) return true;
        return false;
    }
    return avformat_query_codec(target->oformat, id, FF_COMPLIANCE_NORMAL) == 1;
}

const AVCodec *audioEncoder(const QString &container) {
    if (container == QLatin1String("mpg")) return avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (container == QLatin1String("avi")) {
        if (const AVCodec *mp3 = avcodec_find_encoder_by_name("libmp3lame")) return mp3;
        return avcodec_find_encoder(AV_CODEC_ID_MP2);
    }
    return avcodec_find_encoder(AV_CODEC_ID_AAC);
}

int chooseRate(const AVCodec *codec, int wanted) {
    if (!codec->supported_samplerates) return wanted;
    int best = codec->supported_samplerates[0];
    for (const int *r = codec->supported_samplerates; *r; ++r) {
        if (*r == wanted) return wanted;
        if (std::abs(*r - wanted) < std::abs(best - wanted)) best = *r;
    }
    return best;
}

void fail(CodecError::Kind kind, int code) { throw CodecError(kind, ErrorText(code)); }

}  // namespace

AudioPass::AudioPass(AVStream *source, AVFormatContext *target, const QString &container, std::int64_t origin)
    : source_(source), target_(target), originInSource_(av_rescale_q(origin, AV_TIME_BASE_Q, source->time_base)) {
    stream_ = avformat_new_stream(target, nullptr);
    const AVCodecParameters *in = source->codecpar;
    if (containerHolds(target, container, in->codec_id)) {
        avcodec_parameters_copy(stream_->codecpar, in);
        stream_->codecpar->codec_tag = 0;
        stream_->time_base = source->time_base;
        return;
    }
    const AVCodec *decoderCodec = avcodec_find_decoder(in->codec_id);
    const AVCodec *encoderCodec = audioEncoder(container);
    if (!decoderCodec || !encoderCodec) throw CodecError(CodecError::Kind::Create, QStringLiteral("no audio codec"));
    decoder_ = avcodec_alloc_context3(decoderCodec);
    avcodec_parameters_to_context(decoder_, in);
    decoder_->pkt_timebase = source->time_base;
    int r = avcodec_open2(decoder_, decoderCodec, nullptr);
    if (r < 0) fail(CodecError::Kind::Create, r);

    encoder_ = avcodec_alloc_context3(encoderCodec);
    encoder_->bit_rate = 128000;
    encoder_->sample_rate = chooseRate(encoderCodec, decoder_->sample_rate > 0 ? decoder_->sample_rate : 48000);
    encoder_->sample_fmt = encoderCodec->sample_fmts ? encoderCodec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    if (decoder_->ch_layout.nb_channels == 1)
        encoder_->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    else
        encoder_->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    encoder_->time_base = AVRational{1, encoder_->sample_rate};
    if (target->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((r = avcodec_open2(encoder_, encoderCodec, nullptr)) < 0) fail(CodecError::Kind::Create, r);
    avcodec_parameters_from_context(stream_->codecpar, encoder_);
    stream_->time_base = encoder_->time_base;

    AVChannelLayout inLayout;
    if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || decoder_->ch_layout.nb_channels == 0)
        av_channel_layout_default(&inLayout, std::max(1, decoder_->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&inLayout, &decoder_->ch_layout);
    r = swr_alloc_set_opts2(&resampler_, &encoder_->ch_layout, encoder_->sample_fmt, encoder_->sample_rate, &inLayout,
                            decoder_->sample_fmt, decoder_->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (r < 0 || (r = swr_init(resampler_)) < 0) fail(CodecError::Kind::Create, r);
    fifo_ = av_audio_fifo_alloc(encoder_->sample_fmt, encoder_->ch_layout.nb_channels, 1);
}

AudioPass::~AudioPass() {
    av_audio_fifo_free(fifo_);
    swr_free(&resampler_);
    avcodec_free_context(&encoder_);
    avcodec_free_context(&decoder_);
}

void AudioPass::Write(AVPacket *packet) {
    if (!encoder_) {
        if (packet->pts != AV_NOPTS_VALUE) packet->pts -= originInSource_;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts -= originInSource_;
        av_packet_rescale_ts(packet, source_->time_base, stream_->time_base);
        packet->stream_index = stream_->index;
        packet->pos = -1;
        const int r = av_interleaved_write_frame(target_, packet);
        if (r < 0) fail(CodecError::Kind::Failed, r);
        return;
    }
    // A damaged packet is skipped; the audio around it still comes.
    if (avcodec_send_packet(decoder_, packet) < 0) return;
    AVFrame *frame = av_frame_alloc();
    while (avcodec_receive_frame(decoder_, frame) >= 0) {
        encodeFrom(frame);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
}

void AudioPass::encodeFrom(const AVFrame *decoded) {
    if (nextPts_ == AV_NOPTS_VALUE) {
        const std::int64_t ts = decoded ? decoded->best_effort_timestamp : AV_NOPTS_VALUE;
        nextPts_ = ts == AV_NOPTS_VALUE ? 0
                                         : av_rescale_q(ts - originInSource_, source_->time_base, encoder_->time_base);
    }
    const int room = swr_get_out_samples(resampler_, decoded ? decoded->nb_samples : 0);
    if (room > 0) {
        AVFrame *converted = AudioFrame(encoder_, room);
        const int got = swr_convert(resampler_, converted->data, room,
                                    decoded ? const_cast<const std::uint8_t **>(decoded->extended_data) : nullptr,
                                    decoded ? decoded->nb_samples : 0);
        if (got > 0) av_audio_fifo_write(fifo_, reinterpret_cast<void **>(converted->data), got);
        av_frame_free(&converted);
    }
    encodeFifo(false);
}

void AudioPass::encodeFifo(bool last) {
    const int size = encoder_->frame_size > 0 ? encoder_->frame_size : 1024;
    while (av_audio_fifo_size(fifo_) >= size || (last && av_audio_fifo_size(fifo_) > 0)) {
        AVFrame *frame = AudioFrame(encoder_, size);
        const int have = std::min(size, av_audio_fifo_size(fifo_));
        av_audio_fifo_read(fifo_, reinterpret_cast<void **>(frame->data), have);
        if (have < size) {
            // The last frame is filled up with silence unless the encoder takes a short one.
            if (encoder_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)
                frame->nb_samples = have;
            else
                av_samples_set_silence(frame->data, have, size - have, frame->ch_layout.nb_channels,
                                       AVSampleFormat(frame->format));
        }
        frame->pts = nextPts_;
        nextPts_ += frame->nb_samples;
        sendAndWrite(frame);
        av_frame_free(&frame);
    }
}

void AudioPass::sendAndWrite(AVFrame *frame) {
    const int r = avcodec_send_frame(encoder_, frame);
    if (r < 0 && r != AVERROR_EOF) fail(CodecError::Kind::Failed, r);
    WriteEncodedPackets(encoder_, stream_, target_);
}

void AudioPass::Finish() {
    if (!encoder_) return;
    avcodec_send_packet(decoder_, nullptr);
    AVFrame *frame = av_frame_alloc();
    while (avcodec_receive_frame(decoder_, frame) >= 0) {
        encodeFrom(frame);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    if (nextPts_ != AV_NOPTS_VALUE) encodeFrom(nullptr);  // what the resampler still holds
    encodeFifo(true);
    sendAndWrite(nullptr);
}
