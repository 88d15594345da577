#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "tests/stillpump/stillpump_peer.h"
#include "tests/stillpump/numbered_videos.h"
#include "tests/stillpump/stillpump_processes.h"

namespace {

struct Step {
    QString command;    // "<garbage>" fills the whole block without a zero byte
    bool answered;
    QString answer;
};

// Every command alone, in this order; each declined one is followed by a probe that must be
// answered, so that a declined command never stops the serving.
TEST(StillpumpProtocol, EveryCommandIsAnsweredOrLeftSilentAndServingGoesOn) {
    const QString dir = test::ScratchDir("stillpump-protocol");
    const QString good = test::Video(test::NumberedVideo("mp4", "libx264", 3));
    const QByteArray whole = test::ReadBytes(good);
    test::WriteBytes(dir + "/cut.mp4", whole.left(whole.size() / 2));
    test::WriteBytes(dir + "/notes.mp4", "no video here\n");
    test::VideoSpec audioOnly;
    audioOnly.withVideo = false;
    audioOnly.container = "mkv";

    const Step steps[] = {
        {"bufupdate", true, ""},  // before any open: the small block again
        {"read 0", false, ""},    // nothing open
        {"open " + dir + "/missing.mp4", false, ""},
        {"open " + test::Video(audioOnly), false, ""},
        {"open " + dir + "/cut.mp4", false, ""},
        {"open " + dir + "/notes.mp4", false, ""},
        {"<garbage>", false, ""},
        {"hello", false, ""},
        {"open ", false, ""},
        {"frames 0", false, ""},
        {"frames 21", false, ""},
        {"frames 1", true, ""},
        {"open " + good, true, "320 240 200 25"},
        {"bufupdate", true, ""},
        {"read -1", false, ""},
        {"read 200", false, ""},
        {"read 99999999999999999999", false, ""},
        {"read 3 0", false, ""},
        {"read 03x", false, ""},
        {"read 199", true, ""},
        {"timeout 100", true, ""},
        {"timeout -1", false, ""},
        {"close", true, ""},
        {"read 5", false, ""},
    };
    test::StillpumpPeer peer;
    ASSERT_TRUE(peer.connected());
    int probe = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.command.toStdString());
        bool answered = false;
        if (step.command == "<garbage>") {
            // A block without a zero byte holds no command: the last reply stays in place.
            std::uint8_t before[1000];
            std::memcpy(before, peer.client.ResultView, 1000);
            std::memset(peer.client.CommandView, 'x', 1000);
            test::Pump(std::chrono::milliseconds(100));
            answered = std::memcmp(before, peer.client.ResultView, 1000) != 0;
        } else {
            answered = peer.ask(step.command);
        }
        EXPECT_EQ(answered, step.answered);
        if (answered)
            EXPECT_EQ(peer.client.ResultText, step.answer);
        if (!step.answered)
            // A probe is a read time limit (of minutes, each one another text): a limit of a few
            // milliseconds would make the later reads fail on a slow machine.
            EXPECT_TRUE(peer.ask(QStringLiteral("timeout %1").arg(600000 + ++probe))) << "no longer serving";
    }
}

// Stillpump killed while it works on a command (an open held up reading a pipe): the client's
// wait ends, as it does for a declined command, instead of waiting for a reply that never comes.
TEST(StillpumpProtocol, AWaitEndsWhenStillpumpIsGone) {
    const QString dir = test::ScratchDir("stillpump-gone");
    const QByteArray pipe = QFile::encodeName(dir + "/film.mp4");
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    test::StillpumpPeer peer;
    ASSERT_TRUE(peer.connected());
    const QList<qint64> servers = test::stillpumpsOf(peer.client.ShareName);
    ASSERT_EQ(servers.size(), 1);
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        // Opened for writing once Stillpump opens it for reading: it is in the middle of the open.
        const int fd = ::open(pipe.constData(), O_WRONLY);
        killed = true;
        ::kill(pid_t(servers.front()), SIGKILL);
        if (fd >= 0)
            ::close(fd);
    });
    EXPECT_FALSE(peer.client.Open(QFile::decodeName(pipe)));
    EXPECT_TRUE(killed) << "the open ended before Stillpump was killed";
    const int reader = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK);  // lets a waiting killer go
    killer.join();
    if (reader >= 0)
        ::close(reader);
    EXPECT_FALSE(peer.client.Opened);
}

TEST(StillpumpProtocol, AnOpenAnswerGivesSizeCountAndRateWithADot) {
    test::StillpumpPeer peer;
    const QString video = test::Video(test::NumberedVideo("mp4", "libx264", 3, "30000/1001"));
    ASSERT_TRUE(peer.ask("open " + video));
    EXPECT_EQ(peer.client.ResultText, "320 240 240 29.97002997002997");
    // The same command again is matched by the reply already there.
    ASSERT_TRUE(peer.client.Open(video));
    EXPECT_EQ(peer.client.Width, 320);
    EXPECT_EQ(peer.client.Height, 240);
    EXPECT_EQ(peer.client.FrameCount, 240);
    EXPECT_DOUBLE_EQ(peer.client.FrameRate, 30000.0 / 1001);
    EXPECT_EQ(peer.client.ViewSize, 320 * 240 * 3);
}

// Frames read through the client carry their own number, in the four kinds of file.
TEST(StillpumpProtocol, ReadsAreFrameExactInEveryKindOfFile) {
    const struct {
        const char *name;
        test::VideoSpec spec;
    } kinds[] = {
        {"h264-mp4-bframes", test::NumberedVideo("mp4", "libx264", 3)},
        {"mpeg4-avi-bframes", test::NumberedVideo("avi", "mpeg4", 2)},
        {"h264-mkv", test::NumberedVideo("mkv", "libx264", 3)},
        {"h264-mp4-29.97", test::NumberedVideo("mp4", "libx264", 3, "30000/1001")},
    };
    test::StillpumpPeer peer;
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        if (peer.client.Opened)
            peer.client.Close();
        ASSERT_TRUE(peer.client.Open(test::Video(kind.spec)));
        peer.client.SetFramesBuf(1);
        peer.client.ResizeVideoBuf();
        // The way the GIF export asks (one frame per second), then back and across groups.
        for (std::int64_t n : {0, 25, 50, 75, 100, 125, 150, 175, 199, 24, 26, 3, 101}) {
            peer.client.Seek(n);
            ASSERT_TRUE(peer.client.Read()) << n;
            EXPECT_EQ(peer.client.Position, n + 1);
            ASSERT_TRUE(peer.client.GetData());
            EXPECT_EQ(test::FrameNumberIn(peer.client.Buffer.data(), 320, 240), n);
        }
    }
}

TEST(StillpumpProtocol, OneReadDeliversConsecutiveFramesAndEndsInBlack) {
    test::StillpumpPeer peer;
    ASSERT_TRUE(peer.client.Open(test::Video(test::NumberedVideo("mp4", "libx264", 3))));
    peer.client.SetFramesBuf(3);
    EXPECT_EQ(peer.client.ViewSize, 3 * 320 * 240 * 3);
    peer.client.ResizeVideoBuf();
    const std::size_t frame = 320 * 240 * 3;
    peer.client.Seek(40);
    ASSERT_TRUE(peer.client.Read());
    ASSERT_TRUE(peer.client.GetData());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(test::FrameNumberIn(peer.client.Buffer.data() + i * frame, 320, 240), 40 + i);
    // An asynchronous read of two frames at the end: the one past the last frame is black.
    peer.client.SetFramesBuf(2);
    peer.client.ResizeVideoBuf();
    peer.client.Seek(199);
    EXPECT_TRUE(peer.client.ReadAsync());
    EXPECT_EQ(peer.client.Position, 201);
    ASSERT_TRUE(peer.client.Result());
    ASSERT_TRUE(peer.client.GetData());
    EXPECT_EQ(test::FrameNumberIn(peer.client.Buffer.data(), 320, 240), 199);
    const std::vector<std::uint8_t> black(frame, 0);
    EXPECT_EQ(std::memcmp(peer.client.Buffer.data() + frame, black.data(), frame), 0);
}

}  // namespace
