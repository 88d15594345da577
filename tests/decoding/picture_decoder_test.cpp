// The decoding service's pictures: past a film's end a player sought there shows the film's last
// picture, which must still be a whole picture after the decoder has run dry; and the pictures of
// the grid's decoders, in memory of their own, are the library's.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>
#include <vector>

#include "platform/decoding/PictureDecoder.h"
#include "tests/support/test_videos.h"

namespace {

TEST(PictureDecoder, PastTheEndShowsTheLastPictureWhole) {
    const struct { const char *container, *codec; } films[] = {{"mp4", "libx264"}, {"avi", "mpeg4"}, {"mkv", "libx264"}};
    for (const auto &f : films) {
        test::VideoSpec spec;
        spec.width = 160;
        spec.height = 120;
        spec.seconds = 2;
        spec.container = f.container;
        spec.videoCodec = f.codec;
        spec.audioCodec = "";
        spec.numbered = true;
        const QString path = test::Video(spec);
        decoding::PictureDecoder decoder;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        ASSERT_TRUE(decoder.Open(path.toStdString(), deadline, {})) << f.container;
        for (const double past : {10.0, 2.5}) {
            decoding::Picture picture;
            ASSERT_TRUE(decoder.SeekTo(past, picture)) << f.container << " " << past;
            ASSERT_NE(picture.frame, nullptr);
            EXPECT_EQ(picture.frame->width, 160) << f.container << " " << past;
            EXPECT_EQ(picture.frame->height, 120) << f.container << " " << past;
            EXPECT_NE(picture.frame->data[0], nullptr) << f.container << " " << past;
            EXPECT_NEAR(picture.seconds, 2.0 - 1.0 / 25, 0.01) << f.container << " " << past;
            EXPECT_FALSE(decoder.Next(picture));
        }
    }
}

}  // namespace

namespace {

// Every plane's visible bytes of two pictures of one format and size.
bool SamePixels(const AVFrame *a, const AVFrame *b) {
    if (a->format != b->format || a->width != b->width || a->height != b->height) return false;
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(a->format));
    for (int plane = 0; plane < av_pix_fmt_count_planes(AVPixelFormat(a->format)); ++plane) {
        const bool chroma = plane == 1 || plane == 2;
        const int width = chroma ? AV_CEIL_RSHIFT(a->width, desc->log2_chroma_w) : a->width;
        const int height = chroma ? AV_CEIL_RSHIFT(a->height, desc->log2_chroma_h) : a->height;
        for (int y = 0; y < height; ++y)
            if (std::memcmp(a->data[plane] + std::ptrdiff_t(y) * a->linesize[plane],
                            b->data[plane] + std::ptrdiff_t(y) * b->linesize[plane], std::size_t(width)) != 0)
                return false;
    }
    return true;
}

// The pictures at the times, each with the few after it, kept past the decoder's end.
std::vector<AVFrame *> PicturesAt(const QString &film, int threads, const std::vector<double> &times) {
    std::vector<AVFrame *> kept;
    decoding::PictureDecoder decoder;
    decoding::DecoderOptions options;
    options.threads = threads;
    options.smallPictures = true;
    if (!decoder.Open(film.toStdString(), std::chrono::steady_clock::now() + std::chrono::minutes(2), options))
        return kept;
    for (const double at : times) {
        decoding::Picture picture;
        if (!decoder.SeekTo(at, picture)) return kept;
        kept.push_back(av_frame_clone(picture.frame));
        for (int i = 0; i < 3 && decoder.Next(picture); ++i) kept.push_back(av_frame_clone(picture.frame));
    }
    return kept;
}

TEST(PictureDecoder, PicturesOfAOneThreadDecoderAreTheLibrarysOwnAndOutliveIt) {
    // The many decoders of a grid (one thread each) take their pictures' memory from regions of
    // their own; decoders of several threads keep the library's. The pictures must be the same,
    // also those kept after their decoder has gone (a cell keeps the picture it shows).
    test::VideoSpec spec;
    spec.width = 640;
    spec.height = 360;
    spec.seconds = 4;
    spec.keyframeInterval = 50;
    spec.audioCodec = "";
    const QString film = test::Video(spec);
    const std::vector<double> times{0, 1.32, 2.0, 3.5};
    std::vector<AVFrame *> ours = PicturesAt(film, 1, times);
    std::vector<AVFrame *> library = PicturesAt(film, 2, times);
    ASSERT_EQ(ours.size(), times.size() * 4);
    ASSERT_EQ(library.size(), ours.size());
    // One buffer holds every plane of a picture cut from a region; the library gives one a plane.
    EXPECT_EQ(ours[0]->buf[1], nullptr) << "the pictures did not come from the decoder's regions";
    EXPECT_NE(library[0]->buf[1], nullptr);
    for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_TRUE(SamePixels(ours[i], library[i])) << "picture " << i;
    for (AVFrame *f : ours) av_frame_free(&f);
    for (AVFrame *f : library) av_frame_free(&f);
}

}  // namespace
