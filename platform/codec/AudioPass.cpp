/*
 * Carries one source sound track into the target file, either by copying its packets with their
 * times moved by the origin, or by decoding, resampling and re-encoding it. Make applies the same
 * copy-or-encode test that the constructor repeats, and returns nothing where the track can be
 * neither copied nor transcoded. The constructor then sets up either the bare stream, or the
 * decoder, encoder, resampler and sample FIFO. Write is called for each source packet of the track
 * and Finish once at the end. On the encoding path, samples flow decoder, resampler, FIFO, then
 * fixed-size encoder frames, and nextPts_ counts the samples handed on.
 */
#include "platform/codec/AudioPass.h"

#include "platform/codec/FfmpegHelpers.h"
#include "platform/codec/CodecTypes.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool isAvi(const QString &container) { return container == QLatin1String("avi"); }

// Matroska and program streams hold no time before 0: their muxers move every stream later by
// as much as one starts before it, and the picture with them. The sound there is cut at 0.
bool startsAtZero(const QString &container) {
    return container == QLatin1String("mkv") || container == QLatin1String("mpg");
}

// Decides between copy and encode. For AVI a copy also needs the track to start within a
// millisecond of the origin: with a 1/44100 time base the tolerance is av_rescale_q(1, 1/1000,
// 1/44100) = 44 units, and a missing start_time counts as starting at the origin. Elsewhere only a
// definite yes (1) from the muxer allows copying; 0 or an unknown answer means encoding.
bool containerHolds(const AVStream *source, const AVFormatContext *target, const QString &container,
                    std::int64_t originInSource, double videoLate) {
    const AVCodecID id = source->codecpar->codec_id;
    if (container == QLatin1String("mpg")) {
        // What the program stream muxer accepts.
        for (AVCodecID ok : {AV_CODEC_ID_MP1, AV_CODEC_ID_MP2, AV_CODEC_ID_MP3, AV_CODEC_ID_PCM_DVD,
                             AV_CODEC_ID_PCM_S16BE, AV_CODEC_ID_AC3, AV_CODEC_ID_DTS})
            if (id == ok) return true;
        return false;
    }
    if (isAvi(container)) {
        // The muxer takes AAC and more under tags that many players refuse.
        bool played = false;
        for (AVCodecID ok : {AV_CODEC_ID_MP3, AV_CODEC_ID_MP2, AV_CODEC_ID_AC3, AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_PCM_U8})
            played = played || id == ok;
        const std::int64_t start = source->start_time == AV_NOPTS_VALUE ? originInSource : source->start_time;
        const std::int64_t millisecond = av_rescale_q(1, AVRational{1, 1000}, source->time_base);
        return played && videoLate == 0 && std::abs(start - originInSource) <= millisecond;
    }
    return avformat_query_codec(target->oformat, id, FF_COMPLIANCE_NORMAL) == 1;
}

// May return null when the build lacks the encoder; Make then gives up unless the track is copied.
// In AVI, MP3 comes from libmp3lame when present, else MP2.
const AVCodec *audioEncoder(const QString &container) {
    if (container == QLatin1String("mpg")) return avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (isAvi(container)) {
        if (const AVCodec *mp3 = avcodec_find_encoder_by_name("libmp3lame")) return mp3;
        return avcodec_find_encoder(AV_CODEC_ID_MP2);
    }
    return avcodec_find_encoder(AV_CODEC_ID_AAC);
}

// The wanted rate is kept when the zero-terminated list has it or there is no list; otherwise the
// nearest is taken, with ties going to the earlier entry. With {44100, 48000, 32000} and 22050
// wanted, 32000 (9950 away) wins.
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

// Makes the same test as the constructor, so that a track lacking a decoder or encoder yields null
// here instead of the constructor's CodecError; a decoder that refuses to open still throws.
std::unique_ptr<AudioPass> AudioPass::Make(AVStream *source, AVFormatContext *target, const QString &container,
                                           std::int64_t origin, double videoLate) {
    const std::int64_t originInSource = av_rescale_q(origin, AV_TIME_BASE_Q, source->time_base);
    if (!containerHolds(source, target, container, originInSource, videoLate) &&
        (!avcodec_find_decoder(source->codecpar->codec_id) || !audioEncoder(container)))
        return nullptr;
    return std::make_unique<AudioPass>(source, target, container, origin, videoLate);
}

AudioPass::AudioPass(AVStream *source, AVFormatContext *target, const QString &container, std::int64_t origin,
                     double videoLate)
    : source_(source), target_(target), originInSource_(av_rescale_q(origin, AV_TIME_BASE_Q, source->time_base)),
      cutAtZero_(startsAtZero(container)), videoLate_(videoLate) {
    stream_ = avformat_new_stream(target, nullptr);
    const AVCodecParameters *in = source->codecpar;
    if (containerHolds(source, target, container, originInSource_, videoLate)) {
        avcodec_parameters_copy(stream_->codecpar, in);
        // The source container's tag would not fit the target's; 0 lets the muxer choose its own.
        stream_->codecpar->codec_tag = 0;
        // Only a proposal: the muxer may pick another time base when the header is written, which
        // is why Write reads stream_->time_base for every packet.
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
    if (r < 0)
        throw CodecError(CodecError::Kind::OpenSource, QStringLiteral("%1: %2").arg(QString::fromUtf8(decoderCodec->name), ErrorText(r)));
    startsWithFile_ = isAvi(container);

    encoder_ = avcodec_alloc_context3(encoderCodec);
    encoder_->bit_rate = 128000;
    // 48000 stands in when the decoder reports no rate.
    encoder_->sample_rate = chooseRate(encoderCodec, decoder_->sample_rate > 0 ? decoder_->sample_rate : 48000);
    encoder_->sample_fmt = encoderCodec->sample_fmts ? encoderCodec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    // Anything with more than one channel, or an unknown count, is mixed down to stereo by the
    // resampler.
    if (decoder_->ch_layout.nb_channels == 1)
        encoder_->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    else
        encoder_->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    encoder_->time_base = AVRational{1, encoder_->sample_rate};
    // Containers that want the codec's setup in their header need this flag before the encoder is
    // opened, so it cannot come later.
    if (target->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((r = avcodec_open2(encoder_, encoderCodec, nullptr)) < 0) fail(CodecError::Kind::Create, r);
    avcodec_parameters_from_context(stream_->codecpar, encoder_);
    stream_->time_base = encoder_->time_base;

    AVChannelLayout inLayout;
    // An input layout with unknown order or no channels gets the default layout for its count, at
    // least one channel, so the resampler always has a layout to mix from.
    if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || decoder_->ch_layout.nb_channels == 0)
        av_channel_layout_default(&inLayout, std::max(1, decoder_->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&inLayout, &decoder_->ch_layout);
    r = swr_alloc_set_opts2(&resampler_, &encoder_->ch_layout, encoder_->sample_fmt, encoder_->sample_rate, &inLayout,
                            decoder_->sample_fmt, decoder_->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (r < 0 || (r = swr_init(resampler_)) < 0) fail(CodecError::Kind::Create, r);
    // Starts with room for one sample; writes grow it.
    fifo_ = av_audio_fifo_alloc(encoder_->sample_fmt, encoder_->ch_layout.nb_channels, 1);
}

// On the copying path all four pointers are null, which these functions accept.
AudioPass::~AudioPass() {
    av_audio_fifo_free(fifo_);
    swr_free(&resampler_);
    avcodec_free_context(&encoder_);
    avcodec_free_context(&decoder_);
}

void AudioPass::Write(AVPacket *packet) {
    if (!encoder_) {
        // Times are shifted on the source's clock before rescaling. With a 1/1000 time base and
        // origin 2000, a packet at 1950 lasting 40 ends at -10 and is dropped in Matroska or
        // program streams, while one at 1980 ends at 20 and is kept with a negative time.
        if (packet->pts != AV_NOPTS_VALUE) packet->pts -= originInSource_;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts -= originInSource_;
        if (cutAtZero_ && packet->pts != AV_NOPTS_VALUE && packet->duration > 0 && packet->pts + packet->duration <= 0)
            return;
        av_packet_rescale_ts(packet, source_->time_base, stream_->time_base);
        // lastDts_ is kept in the target's time base, because it is compared after the rescale.
        KeepTimesRising(packet, lastDts_);
        packet->stream_index = stream_->index;
        // The byte position belongs to the source file, not the target.
        packet->pos = -1;
        const int r = av_interleaved_write_frame(target_, packet);
        if (r < 0) fail(CodecError::Kind::Failed, r);
        return;
    }
    // A damaged packet is skipped; the audio around it still comes.
    if (avcodec_send_packet(decoder_, packet) < 0) return;
    AVFrame *frame = av_frame_alloc();
    // One packet can yield several frames or none; the loop ends when the decoder wants more
    // input.
    while (avcodec_receive_frame(decoder_, frame) >= 0) {
        encodeFrom(frame);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
}

void AudioPass::encodeFrom(const AVFrame *decoded) {
    // Only the first frame fixes the time line. From then on nextPts_ just counts samples, so gaps
    // in the source's times are not carried over.
    if (nextPts_ == AV_NOPTS_VALUE) {
        const std::int64_t ts = decoded ? decoded->best_effort_timestamp : AV_NOPTS_VALUE;
        // Example: time base 1/1000, origin 500 and a first frame at 480 give -20 ms, which is
        // -960 samples at 48000 Hz. Where the container starts at zero, those 960 samples are
        // dropped and counting starts at 0.
        nextPts_ = ts == AV_NOPTS_VALUE ? 0
                                         : av_rescale_q(ts - originInSource_, source_->time_base, encoder_->time_base);
        if (cutAtZero_ && nextPts_ < 0) {
            dropSamples_ = -nextPts_;
            nextPts_ = 0;
        }
        if (startsWithFile_) {
            // A player hears the encoder's input its delay later than it came in, from the
            // file's start on, and sees the video as late as it starts: the input's first
            // sample must be the one the source has at the delay less that, so the samples
            // before it are dropped, or silence stands for those missing.
            const std::int64_t delay =
                encoder_->initial_padding - std::llround(videoLate_ * encoder_->sample_rate);
            // With initial_padding 1152, videoLate 0.04 s and 48000 Hz, delay = 1152 - 1920 =
            // -768. A first sample at nextPts_ 0 gives early = -768, so 768 samples of silence
            // enter the FIFO before any decoded sample and play first.
            const std::int64_t early = delay - nextPts_;
            if (early > 0) dropSamples_ = early;
            else if (early < 0) writeSilence(int(std::min<std::int64_t>(-early, std::numeric_limits<int>::max())));
            nextPts_ = delay;
        }
    }
    // An upper bound on what the resampler can give for this input plus what it still buffers.
    // With null input it is just the buffered remainder, which swr_convert below flushes.
    const int room = swr_get_out_samples(resampler_, decoded ? decoded->nb_samples : 0);
    if (room > 0) {
        AVFrame *converted = AudioFrame(encoder_, room);
        const int got = swr_convert(resampler_, converted->data, room,
                                    decoded ? const_cast<const std::uint8_t **>(decoded->extended_data) : nullptr,
                                    decoded ? decoded->nb_samples : 0);
        if (got > 0) av_audio_fifo_write(fifo_, reinterpret_cast<void **>(converted->data), got);
        av_frame_free(&converted);
    }
    // Dropping comes after conversion, so dropSamples_ counts encoder-rate samples and may be used
    // up over several calls when the FIFO holds fewer.
    if (dropSamples_ > 0) {
        const int n = int(std::min<std::int64_t>(dropSamples_, av_audio_fifo_size(fifo_)));
        av_audio_fifo_drain(fifo_, n);
        dropSamples_ -= n;
    }
    encodeFifo(false);
}

void AudioPass::writeSilence(int samples) {
    AVFrame *silence = AudioFrame(encoder_, samples);
    av_samples_set_silence(silence->data, 0, samples, silence->ch_layout.nb_channels, AVSampleFormat(silence->format));
    av_audio_fifo_write(fifo_, reinterpret_cast<void **>(silence->data), samples);
    av_frame_free(&silence);
}

void AudioPass::encodeFifo(bool last) {
    // Encoders that take any frame size report 0; 1024 is used for them.
    const int size = encoder_->frame_size > 0 ? encoder_->frame_size : 1024;
    // Only full frames go out, except on the last call, when the remainder goes too.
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
        // Times follow the sample count, keeping frames back to back.
        nextPts_ += frame->nb_samples;
        sendAndWrite(frame);
        av_frame_free(&frame);
    }
}

void AudioPass::sendAndWrite(AVFrame *frame) {
    const int r = avcodec_send_frame(encoder_, frame);
    // Sending the null frame drains the encoder; AVERROR_EOF, which a send after that reports, is
    // not treated as an error.
    if (r < 0 && r != AVERROR_EOF) fail(CodecError::Kind::Failed, r);
    WriteEncodedPackets(encoder_, stream_, target_);
}

// The flush order carries every held sample forward: decoder first, so its last frames reach the
// resampler, then the resampler's tail, then the FIFO's partial frame, and last the encoder
// itself.
void AudioPass::Finish() {
    if (!encoder_) return;
    avcodec_send_packet(decoder_, nullptr);
    AVFrame *frame = av_frame_alloc();
    while (avcodec_receive_frame(decoder_, frame) >= 0) {
        encodeFrom(frame);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    // With nextPts_ still unset no frame was ever converted; the call would only set up the time
    // line, and in AVI write silence.
    if (nextPts_ != AV_NOPTS_VALUE) encodeFrom(nullptr);  // what the resampler still holds
    encodeFifo(true);
    sendAndWrite(nullptr);
}
