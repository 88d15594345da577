// The decoding service's picture past a film's end: a player sought there shows the film's last
// picture, which must still be a whole picture after the decoder has run dry.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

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
