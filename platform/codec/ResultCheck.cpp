/*
 * Reopens a finished file as a player would and reports the first thing that stops it: the open
 * itself, no video stream, a stream whose decoder refuses its parameters, or no picture within the
 * first video packets. Opened owns the demuxer and the video decoder, so every early return frees
 * them. streamProblem opens each stream's decoder and keeps only the video one for the decode
 * attempt that follows.
 */
#include "platform/codec/ResultCheck.h"

#include "platform/codec/FfmpegHelpers.h"

namespace {

// A packet's worth of the first pictures: a keyframe comes first in every file we write, but
// a decoder may hold a few back before it gives one.
constexpr int kPacketsForAPicture = 64;

struct Opened {
    AVFormatContext *file = nullptr;
    AVCodecContext *video = nullptr;
    // Both free calls accept null, so an Opened whose open failed is destroyed without checks.
    ~Opened() {
        avcodec_free_context(&video);
        avformat_close_input(&file);
    }
};

QString streamProblem(const AVStream *s, AVCodecContext **kept) {
    const AVCodec *codec = avcodec_find_decoder(s->codecpar->codec_id);
    if (!codec) return {};  // nothing here reads it; a player that can is not hindered
    AVCodecContext *c = avcodec_alloc_context3(codec);
    int r = avcodec_parameters_to_context(c, s->codecpar);
    // The open is tried only when the parameters were taken; either failure gives a message such
    // as "audio (aac): ..." from the media type, decoder name and error text.
    if (r >= 0) r = avcodec_open2(c, codec, nullptr);
    if (r < 0) {
        avcodec_free_context(&c);
        return QStringLiteral("%1 (%2): %3")
            .arg(QString::fromUtf8(av_get_media_type_string(s->codecpar->codec_type)),
                 QString::fromUtf8(codec->name), ErrorText(r));
    }
    // Only the video stream's decoder is handed to Opened for the decode test; the others are
    // freed at once.
    if (kept) *kept = c;
    else avcodec_free_context(&c);
    return {};
}

}  // namespace

QString WrittenFileProblem(const QString &path) {
    Opened o;
    try {
        o.file = OpenSourceFile(path);
    } catch (const CodecError &e) {
        return QString::fromStdString(e.what());
    }
    // The library's pick among video streams; negative when there is none.
    const int video = av_find_best_stream(o.file, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0) return QStringLiteral("no video stream");
    for (unsigned i = 0; i < o.file->nb_streams; ++i) {
        const QString problem = streamProblem(o.file->streams[i], int(i) == video ? &o.video : nullptr);
        if (!problem.isEmpty()) return problem;
    }
    if (!o.video) return QStringLiteral("no video decoder");
    AVPacket *packet = av_packet_alloc();
    AVFrame *picture = av_frame_alloc();
    bool decoded = false;
    // n counts only video packets and the final drain, so other streams' packets don't use up the
    // 64 allowed; the loop stops at the first picture.
    for (int n = 0; !decoded && n < kPacketsForAPicture;) {
        const bool more = av_read_frame(o.file, packet) >= 0;
        if (more && packet->stream_index != video) {
            av_packet_unref(packet);
            continue;
        }
        ++n;
        // At the file's end a null packet starts draining, so the decoder gives out frames it held
        // back.
        avcodec_send_packet(o.video, more ? packet : nullptr);
        av_packet_unref(packet);
        decoded = avcodec_receive_frame(o.video, picture) >= 0;
        // After the drain nothing more can be sent, so that receive was the last chance.
        if (!more) break;
    }
    av_frame_free(&picture);
    av_packet_free(&packet);
    return decoded ? QString() : QStringLiteral("no picture decodes");
}
