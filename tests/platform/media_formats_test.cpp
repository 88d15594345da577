// A grid cell's picture in every format the single view plays: the lean player decodes only what
// a small picture shows, and what it shows must still be the film's picture. For each format a
// cell at the size of a 6 x 6 grid's opens a numbered moving film on a picture between key
// frames, and its picture is compared with the library's plain decode of the same frame,
// scaled to the same size.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <QImage>
#include <cmath>
#include <cstdlib>

#include "platform/leanplayer/DirectEngine.h"
#include "platform/media/FrameExchange.h"
#include "tests/support/test_videos.h"

namespace {
constexpr LONGLONG kSecond = 10'000'000;
constexpr int kFps = 25;
// A frame between key frames (every 12th), so that the cell decodes its way there as it does
// while it plays, past pictures that nothing refers to.
constexpr int kFrame = 17;
// Played on from there to the end of a segment, past the next key frame.
constexpr int kSegmentEnd = 27;
// About a cell of a 6 x 6 grid on a full HD screen (an even width: an odd one is drawn at the next
// even width and cut, a column off the plain scaling compared with).
const QSize kCell{214, 120};
// The mean difference, per colour and pixel, a picture decoded and scaled for a small picture may
// have from the library's own: its scaling by blocks first and its decoding without in-loop
// filters stay within 3 here, a wrong colour or a misplaced row costs tens.
constexpr double kMostMeanError = 5;

struct Format {
    const char *name;
    const char *container;
    const char *codec;
    const char *pixelFormat = "";
    QStringList options{};
    QStringList filters{};
    int bFrames = -1;
};

void PrintTo(const Format &format, std::ostream *os) { *os << format.name; }

// The MPEG family's detail, fine enough to compare.
const QStringList kMpeg{"-q:v", "3"};
const QStringList kInterlaced{"-flags", "+ildct+ilme", "-q:v", "3"};
const QStringList kQuickVp{"-deadline", "realtime", "-cpu-used", "8", "-b:v", "2M"};

const Format kFormats[] = {
    {"Mpeg2InterlacedTopFirstTs", "ts", "mpeg2video", "", kInterlaced, {"setfield=tff"}, 2},
    {"Mpeg2InterlacedBottomFirstMkv", "mkv", "mpeg2video", "", kInterlaced, {"setfield=bff"}, 2},
    // Broadcast's 4:2:2, which ffmpeg also picks for a picture it has in 4:4:4.
    {"Mpeg2Interlaced422TopFirstTs", "ts", "mpeg2video", "yuv422p", kInterlaced, {"setfield=tff"}, 2},
    {"Mpeg2Interlaced422BottomFirstMkv", "mkv", "mpeg2video", "yuv422p", kInterlaced, {"setfield=bff"}, 2},
    {"Mpeg2ProgressiveTs", "ts", "mpeg2video", "", kMpeg, {}, 2},
    {"Mpeg1", "mpg", "mpeg1video", "", kMpeg, {}, 2},
    {"H264", "mp4", "libx264", "", {}, {}, 3},
    {"H264Interlaced", "ts", "libx264", "", {"-flags", "+ildct"}, {"setfield=tff"}, 3},
    {"H264TenBit", "mkv", "libx264", "yuv420p10le", {}, {}, 3},
    {"H264Full444", "mkv", "libx264", "yuv444p", {}, {}, 3},
    {"Hevc", "mkv", "libx265", "", {"-x265-params", "log-level=error"}, {}, 3},
    {"HevcTenBit", "mkv", "libx265", "yuv420p10le", {"-x265-params", "log-level=error"}, {}, 3},
    {"Vp8", "webm", "libvpx", "", kQuickVp, {}, 0},
    {"Vp9", "webm", "libvpx-vp9", "", kQuickVp, {}, 0},
    {"Mpeg4", "avi", "mpeg4", "", kMpeg, {}, 2},
    {"Wmv2", "wmv", "wmv2", "", kMpeg, {}, 0},
    {"Msmpeg4", "avi", "msmpeg4", "", kMpeg, {}, 0},
    {"Flv", "flv", "flv", "", kMpeg, {}, 0},
};

QString FilmOf(const Format &format) {
    return test::Video({.width = 1280,
                        .height = 720,
                        .fps = kFps,
                        .seconds = 1.2,
                        .keyframeInterval = 12,
                        .container = format.container,
                        .videoCodec = format.codec,
                        .audioCodec = "",
                        .numbered = true,
                        .bFrames = format.bFrames,
                        .structured = true,
                        .pixelFormat = format.pixelFormat,
                        .encoderOptions = format.options,
                        .filters = format.filters});
}

struct FrameFree {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

// The film's picture `wanted` (counted in presentation order) as the library decodes it with
// nothing left out.
Frame FullDecode(const QString &path, int wanted) {
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0) return nullptr;
    Frame found;
    const AVCodec *codec = nullptr;
    const int stream = avformat_find_stream_info(format, nullptr) >= 0
                           ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)
                           : -1;
    AVCodecContext *decoder = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    if (decoder && avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
        AVPacket *packet = av_packet_alloc();
        Frame frame(av_frame_alloc());
        int count = 0;
        bool reading = true;
        while (!found && reading) {
            reading = av_read_frame(format, packet) >= 0;
            if (reading && packet->stream_index != stream) {
                av_packet_unref(packet);
                continue;
            }
            avcodec_send_packet(decoder, reading ? packet : nullptr);
            av_packet_unref(packet);
            while (!found && avcodec_receive_frame(decoder, frame.get()) == 0)
                if (count++ == wanted) found = std::move(frame);
        }
        av_packet_free(&packet);
    }
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return found;
}

// The picture at the cell's size by the scaler's area average, in the film's colour matrix (HD's
// where it states none, as a player takes it).
QImage ScaledAsACell(const AVFrame *frame) {
    QImage image(kCell, QImage::Format_RGB32);
    SwsContext *scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), kCell.width(),
                                        kCell.height(), AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr);
    if (!scaler) return {};
    const int colours = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? AVCOL_SPC_BT709 : frame->colorspace;
    sws_setColorspaceDetails(scaler, sws_getCoefficients(colours), frame->color_range == AVCOL_RANGE_JPEG,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    std::uint8_t *planes[] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(scaler);
    return image;
}

class CellFormats : public testing::TestWithParam<Format> {};

TEST_P(CellFormats, ACellShowsTheFilmsOwnPicture) {
    const QString film = FilmOf(GetParam());
    media::DirectEngine engine(0);
    engine.Exchange()->SetWantedSize(kCell);
    ASSERT_EQ(engine.Load(film, 30000, [](LONGLONG) { return kFrame * kSecond / kFps; }), S_OK);
    auto shown = [&] { return engine.Exchange()->Latest().copy(QRect(QPoint(0, 0), kCell)); };
    auto expectTheFilms = [&](const QImage &picture, int number) {
        const Frame full = FullDecode(film, number);
        ASSERT_TRUE(full) << "the library decodes no picture " << number;
        const QImage expected = ScaledAsACell(full.get());
        ASSERT_EQ(test::FrameNumberIn(expected), number);
        EXPECT_LT(test::ColourDifference(picture, expected), kMostMeanError) << "picture " << number;
    };
    const QImage opened = shown();
    ASSERT_EQ(opened.size(), kCell);
    EXPECT_EQ(test::FrameNumberIn(opened), kFrame);
    expectTheFilms(opened, kFrame);

    // Played on, as the cells play: a busy machine may pass over pictures, but whichever the
    // cell stands on at its segment's end is the film's.
    engine.SetEnd(kSegmentEnd * kSecond / kFps);
    engine.SetPause(false);
    ASSERT_TRUE(engine.WaitForCompletion(60000)) << "the segment never ended";
    const QImage played = shown();
    const int number = test::FrameNumberIn(played);
    ASSERT_GT(number, kFrame);
    ASSERT_LE(number, kSegmentEnd);
    expectTheFilms(played, number);
}

INSTANTIATE_TEST_SUITE_P(Films, CellFormats, testing::ValuesIn(kFormats),
                         [](const auto &info) { return std::string(info.param.name); });
}  // namespace
