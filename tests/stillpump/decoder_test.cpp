#include <gtest/gtest.h>

#include <QFile>
#include <vector>

#include "platform/decoding/VideoFrameDecoder.h"
#include "tests/stillpump/numbered_videos.h"

namespace {

struct Kind {
    const char *name;
    test::VideoSpec spec;
    double rate;
};

// The four kinds of file whose timestamps trap a frame reader: B-frames reordered in MP4, B-frames
// in AVI (decode-order timestamps with a lag), Matroska's millisecond time base, and NTSC rates.
const Kind kKinds[] = {
    {"h264-mp4-bframes", test::NumberedVideo("mp4", "libx264", 3), 25},
    {"mpeg4-avi-bframes", test::NumberedVideo("avi", "mpeg4", 2), 25},
    {"h264-mkv", test::NumberedVideo("mkv", "libx264", 3, {}, 30), 25},
    {"h264-mp4-29.97", test::NumberedVideo("mp4", "libx264", 3, "30000/1001", 30), 30000.0 / 1001},
};

TEST(VideoFrameDecoder, EveryReadGivesTheFrameOfThatNumber) {
    // Forward steps within a group, steps across groups, backward jumps, both ends.
    const std::int64_t order[] = {0, 1, 2, 3, 24, 25, 26, 50, 77, 199, 198, 5, 0, 100, 101, 149, 150, 188, 12};
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.name);
        VideoFrameDecoder d;
        ASSERT_TRUE(d.Open(test::Video(kind.spec).toStdString()));
        EXPECT_EQ(d.Width(), 320);
        EXPECT_EQ(d.Height(), 240);
        EXPECT_NEAR(d.FrameRate(), kind.rate, 1e-9);
        const std::int64_t frames = std::llround(8 * kind.rate);
        EXPECT_EQ(d.FrameCount(), frames) << "the frames it can deliver";
        std::vector<std::uint8_t> picture(d.FrameBytes());
        for (std::int64_t n : order) {
            ASSERT_TRUE(d.ReadFrame(n, picture.data())) << n;
            EXPECT_EQ(test::FrameNumberIn(picture.data(), 320, 240), n);
        }
        // The last frame exists, the next does not; the reader goes on after both.
        const std::int64_t last = frames - 1;
        ASSERT_TRUE(d.ReadFrame(last, picture.data()));
        EXPECT_EQ(test::FrameNumberIn(picture.data(), 320, 240), last);
        EXPECT_FALSE(d.ReadFrame(last + 1, picture.data()));
        EXPECT_FALSE(d.ReadFrame(-1, picture.data()));
        ASSERT_TRUE(d.ReadFrame(7, picture.data()));
        EXPECT_EQ(test::FrameNumberIn(picture.data(), 320, 240), 7);
    }
}

TEST(VideoFrameDecoder, ReadingOnWithinAKeyframeGroupDecodesWithoutSeeking) {
    test::VideoSpec spec = test::NumberedVideo("mp4", "libx264", 3, {}, 100);
    spec.seconds = 12;
    VideoFrameDecoder d;
    ASSERT_TRUE(d.Open(test::Video(spec).toStdString()));
    std::vector<std::uint8_t> picture(d.FrameBytes());
    // Once the demuxer has fed the next group's keyframe, that group counts as being decoded.
    for (std::int64_t n : {0, 10, 20, 30, 99, 130}) {
        ASSERT_TRUE(d.ReadFrame(n, picture.data()));
        EXPECT_EQ(test::FrameNumberIn(picture.data(), 320, 240), n);
    }
    EXPECT_EQ(d.SeekCount(), 0);
    // A later group is reached by a seek to its keyframe, and going back needs one too.
    ASSERT_TRUE(d.ReadFrame(250, picture.data()));
    EXPECT_EQ(test::FrameNumberIn(picture.data(), 320, 240), 250);
    EXPECT_EQ(d.SeekCount(), 1);
    ASSERT_TRUE(d.ReadFrame(40, picture.data()));
    EXPECT_EQ(d.SeekCount(), 2);
    EXPECT_EQ(test::FrameNumberIn(picture.data(), 320, 240), 40);
}

TEST(VideoFrameDecoder, FilesThatAreNoVideoAreRefused) {
    const QString dir = test::ScratchDir("decoder-refusals");
    test::VideoSpec audioOnly;
    audioOnly.withVideo = false;
    audioOnly.container = "mkv";
    const QByteArray whole = test::ReadBytes(test::Video(test::NumberedVideo("mp4", "libx264", 3)));
    test::WriteBytes(dir + "/cut.mp4", whole.left(whole.size() / 2));
    test::WriteBytes(dir + "/text.mp4", "not a video at all\n");
    for (const QString &path : {dir + "/missing.mp4", test::Video(audioOnly), dir + "/cut.mp4", dir + "/text.mp4"}) {
        VideoFrameDecoder d;
        EXPECT_FALSE(d.Open(path.toStdString())) << path.toStdString();
        EXPECT_FALSE(d.IsOpen());
        std::uint8_t byte = 0;
        EXPECT_FALSE(d.ReadFrame(0, &byte));
    }
}

TEST(VideoFrameDecoder, ACutAviGivesTheFramesItHolds) {
    const QString dir = test::ScratchDir("decoder-cut-avi");
    const QByteArray whole = test::ReadBytes(test::Video(test::NumberedVideo("avi", "mpeg4", 2)));
    test::WriteBytes(dir + "/cut.avi", whole.left(whole.size() / 2));
    VideoFrameDecoder d;
    ASSERT_TRUE(d.Open((dir + "/cut.avi").toStdString()));
    std::vector<std::uint8_t> picture(d.FrameBytes());
    ASSERT_TRUE(d.ReadFrame(30, picture.data()));
    EXPECT_EQ(test::FrameNumberIn(picture.data(), 320, 240), 30);
    EXPECT_FALSE(d.ReadFrame(190, picture.data()));
    ASSERT_TRUE(d.ReadFrame(31, picture.data()));
    EXPECT_EQ(test::FrameNumberIn(picture.data(), 320, 240), 31);
}

}  // namespace
