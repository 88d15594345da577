#include "platform/decoding/FilmOpening.h"

#include "platform/decoding/FrameMemory.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace decoding {
namespace {
int PastLimit(void *limit) { return static_cast<ReadingLimit *>(limit)->Passed() ? 1 : 0; }

// Whether the header leaves something about a stream to be learnt from its packets (reading
// them costs a good share of an open).
bool HeaderIncomplete(const AVFormatContext *format) {
    if ((format->ctx_flags & AVFMTCTX_NOHEADER) || format->nb_streams == 0 || format->duration == AV_NOPTS_VALUE)
        return true;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters *p = format->streams[i]->codecpar;
        if (p->codec_id == AV_CODEC_ID_NONE) return true;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && (p->width <= 0 || p->height <= 0)) return true;
        if (p->codec_type == AVMEDIA_TYPE_AUDIO && (p->sample_rate <= 0 || p->ch_layout.nb_channels <= 0)) return true;
    }
    return false;
}

// Whether the decoder's fast paths still decode the stream whole. MPEG-2's fast block decoding
// reads the six blocks of a 4:2:0 macroblock only: a 4:2:2 or 4:4:4 film (broadcast's, interlaced
// or not) is misread from its first macroblock's chroma on, and came out grey above and unpainted
// below. A stream that does not tell its layout before it is decoded (MPEG-2 in Matroska) is
// decoded without them, a little slower where it is 4:2:0 after all.
bool FastPathsHold(const AVCodecParameters *stream) {
    if (stream->codec_id == AV_CODEC_ID_MPEG2VIDEO)
        return stream->format == AV_PIX_FMT_YUV420P || stream->format == AV_PIX_FMT_YUVJ420P;
    return true;
}
}  // namespace

bool ReadingLimit::Passed() {
    const auto now = std::chrono::steady_clock::now();
    if (patience.count() > 0 && deadline != Deadline::max() && format && format->pb &&
        format->pb->pos != bytesSeen) {
        bytesSeen = format->pb->pos;
        deadline = now + patience;
    }
    return now > deadline;
}

void ReadingLimit::Progressed() {
    if (patience.count() > 0 && deadline != Deadline::max()) deadline = std::chrono::steady_clock::now() + patience;
}

AVFormatContext *OpenFilm(const std::string &path, ReadingLimit *limit) {
    AVFormatContext *format = avformat_alloc_context();
    if (!format) return nullptr;
    if (limit) {
        limit->format = format;
        limit->bytesSeen = -1;
        format->interrupt_callback = {PastLimit, limit};
    }
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return nullptr;  // freed by the call
    if (HeaderIncomplete(format) && avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return nullptr;
    }
    return format;
}

int PictureStream(AVFormatContext *format) {
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0 || (format->streams[video]->disposition & AV_DISPOSITION_ATTACHED_PIC)) return -1;
    return video;
}

AVCodecContext *OpenStreamDecoder(const AVStream *stream, int threads, bool smallPictures, FrameMemory *pictures) {
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext *context = avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->pkt_timebase = stream->time_base;
    context->thread_count = threads;
    if (smallPictures) {
        context->skip_loop_filter = AVDISCARD_ALL;
        if (FastPathsHold(stream->codecpar)) context->flags2 |= AV_CODEC_FLAG2_FAST;
    }
    if (pictures) pictures->Serve(context);
    if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
    return context;
}

}  // namespace decoding
