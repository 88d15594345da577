#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/kernel/KernelObjects.h"
#include "scenes/FrameReader.h"
#include "tests/support/test_videos.h"

namespace {

using episodra::STILLPUMP;

QString uniqueShare() {
    static std::atomic<int> counter{0};
    return QStringLiteral("FAKE_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

// A stand-in for Stillpump in this process: the mutex and the three blocks, and a thread that
// answers each new command with what the script says, or declines it for an empty optional
// (unless told to stay silent). The script runs before the command's work, so a script that
// takes its time stands for a slow machine. The test can also write the result block itself.
class FakeStillpump {
public:
    using Script = std::function<std::optional<std::string>(const std::string &)>;

    explicit FakeStillpump(Script script, bool declines = true, std::size_t dataBytes = 20)
        : share(uniqueShare()), script_(std::move(script)), declines_(declines) {
        command_ = block("STILLPUMP_COMMAND_NAME_", 1000, commandView_);
        result_ = block("STILLPUMP_RESULT_NAME_", 1000, resultView_);
        makeData(dataBytes);
        mutex_ = CreateMutex(nullptr, true, "STILLPUMP_" + share);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeStillpump() {
        stop_ = true;
        thread_.join();
        if (mutex_)
            CloseHandle(mutex_);
        for (auto [h, v] : {std::pair{command_, commandView_}, std::pair{result_, resultView_}, std::pair{data_, dataView_}}) {
            UnmapViewOfFile(v);
            CloseHandle(h);
        }
    }

    // A client connected to this fake (the program it starts does not exist).
    void connect(STILLPUMP &client) {
        client.SetShareName(share);
        client.SetEXE("/nonexistent/Stillpump");
        client.Run();
    }

    void writeReply(const std::string &bytes) {
        std::lock_guard<std::mutex> guard(lock_);
        std::memcpy(resultView_, bytes.data(), bytes.size());
    }
    std::string commandText() const { return reinterpret_cast<const char *>(commandView_); }
    int bufUpdates() const { return bufUpdates_; }
    // As if the server had died: its mutex goes (call from the script).
    void vanish() {
        CloseHandle(mutex_);
        mutex_ = nullptr;
    }
    std::size_t dataBytes = 0;

    const QString share;

private:
    HANDLE block(const char *stem, std::size_t bytes, std::uint8_t *&view) {
        HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, DWORD(bytes), stem + share);
        view = static_cast<std::uint8_t *>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, bytes));
        return h;
    }
    void makeData(std::size_t bytes) {
        if (data_) {
            UnmapViewOfFile(dataView_);
            CloseHandle(data_);
        }
        dataBytes = bytes;
        data_ = block("STILLPUMP_DATA_NAME_", bytes, dataView_);
    }
    void serve() {
        std::string last;
        while (!stop_) {
            const std::string text = commandText();
            if (text != last) {
                last = text;
                const auto answer = script_(text);
                if (text == "bufupdate") {
                    ++bufUpdates_;
                    makeData(nextDataBytes);
                }
                if (answer) {
                    std::string reply = text + "\n" + *answer;
                    reply.push_back('\0');
                    writeReply(reply);
                } else if (declines_) {
                    writeReply("\x15" + text + std::string(1, '\0'));
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

public:
    std::atomic<std::size_t> nextDataBytes{20};  // the size of the block a "bufupdate" makes

private:
    Script script_;
    bool declines_;
    HANDLE mutex_ = nullptr, command_ = nullptr, result_ = nullptr, data_ = nullptr;
    std::uint8_t *commandView_ = nullptr, *resultView_ = nullptr, *dataView_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<int> bufUpdates_{0};
    std::mutex lock_;
    std::thread thread_;
};

std::optional<std::string> silent(const std::string &) { return std::nullopt; }
std::optional<std::string> empty(const std::string &) { return std::string(); }

TEST(FrameReaderClient, AFreshClientHoldsTheStartValues) {
    STILLPUMP c;
    EXPECT_EQ(c.FramesPerRead, 1);
    EXPECT_EQ(c.BufferSize, 10);
    EXPECT_EQ(c.Buffer.size(), 10u);
    EXPECT_EQ(c.ViewSize, 20);
    EXPECT_FALSE(c.Opened);
    EXPECT_EQ(c.Position, 0);
}

TEST(FrameReaderClient, WithoutStillpumpStartUpStaysUnconnected) {
    STILLPUMP c;
    c.SetShareName(uniqueShare());
    c.SetEXE("/nonexistent/Stillpump");
    c.Run();
    EXPECT_EQ(c.CommandView, nullptr);
    EXPECT_FALSE(c.Check());
    EXPECT_FALSE(c.Command("close"));
    EXPECT_EQ(c.LastCommand, "close");
    EXPECT_FALSE(c.Result());
    EXPECT_FALSE(c.AwaitResult());
    EXPECT_FALSE(c.GetData());
}

// Stillpump coming up a while after it was started (here a second later), within start-up's
// search, is found.
TEST(FrameReaderClient, StartUpWaitsForAStillpumpThatIsSlowToComeUp) {
    const QString dir = test::ScratchDir("slow-stillpump");
    const QString exe = dir + "/Stillpump";
    test::WriteBytes(exe, "#!/bin/sh\nsleep 1\nexec \"" + qEnvironmentVariable("BUNDLE_BIN_DIR").toUtf8() +
                              "/Stillpump\" \"$@\"\n");
    ASSERT_TRUE(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    STILLPUMP c;
    c.SetShareName(uniqueShare());
    c.SetEXE(exe);
    c.Run();
    ASSERT_NE(c.CommandView, nullptr);
    ASSERT_NE(c.DataView, nullptr);
    EXPECT_TRUE(c.Command("frames 2"));
    EXPECT_TRUE(c.AwaitResult());
    c.Exit();
    EXPECT_TRUE(test::WaitFor([&] { return !c.Check(); }, std::chrono::seconds(60)));
}

// Which replies count for a command: only its own echo, then the separator or the end.
TEST(FrameReaderClient, OnlyTheCommandsOwnEchoIsTaken) {
    FakeStillpump fake(silent, false);
    STILLPUMP c;
    fake.connect(c);
    ASSERT_NE(c.ResultView, nullptr);
    const struct {
        std::string reply;
        bool taken;
        const char *answer;
    } cases[] = {
        {std::string("read 4\n\0", 8), false, ""},     // an answer to an earlier command
        {std::string("read 50\n\0", 9), false, ""},    // "read 5" is only a prefix of it
        {std::string("read 5 1\n\0", 10), false, ""}, // the asynchronous form is another command
        {std::string("\x15read 5\0", 8), false, ""},    // declined: no reply is coming
        {std::string("read 5\0", 7), true, ""},        // ends right after the echo
        {std::string("read 5\nok then\0", 15), true, "ok then"},
    };
    ASSERT_TRUE(c.Command("read 5"));
    EXPECT_EQ(fake.commandText(), "read 5");
    for (const auto &k : cases) {
        SCOPED_TRACE(k.reply);
        c.ResultText = "before";
        fake.writeReply(k.reply);
        EXPECT_EQ(c.Result(), k.taken);
        EXPECT_EQ(c.ResultText, k.taken ? QString(k.answer) : QString("before"));
    }
    // The block is never cleared: the same command again is matched by the reply still there.
    ASSERT_TRUE(c.Command("read 5"));
    EXPECT_TRUE(c.Result());
}

TEST(FrameReaderClient, ACommandTooLongForTheBlockIsNotWritten) {
    FakeStillpump fake(silent);
    STILLPUMP c;
    fake.connect(c);
    const QString longest = QString(999, 'a');
    EXPECT_TRUE(c.Command(longest));
    EXPECT_EQ(fake.commandText(), longest.toStdString());
    EXPECT_FALSE(c.Command("open " + QString(995, 'b')));
    EXPECT_EQ(c.LastCommand.size(), 1000);
    EXPECT_EQ(fake.commandText(), longest.toStdString());
}

TEST(FrameReaderClient, AnOpenAnswerFillsWhatItGives) {
    const struct {
        const char *answer;
        int width, height;
        long long count;
        double rate;
    } cases[] = {
        {"640 480 1500 25", 640, 480, 1500, 25.0},
        {"1920 1080 90000 29.97", 1920, 1080, 90000, 29.97},
        {"  800\t600 ", 800, 600, 0, 0.0},    // missing values leave the fields as they were
        {"x 720 y 23.976", 0, 720, 0, 23.976}, // unreadable ones too
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.answer);
        const std::string answer = k.answer;
        FakeStillpump fake([&](const std::string &cmd) -> std::optional<std::string> {
            return cmd.rfind("open ", 0) == 0 ? answer : std::string();
        });
        fake.nextDataBytes = std::size_t(std::max(k.width, 1)) * std::max(k.height, 1) * 3;
        STILLPUMP c;
        fake.connect(c);
        ASSERT_TRUE(c.Open("/videos/a film.mp4"));
        EXPECT_TRUE(c.Opened);
        EXPECT_EQ(c.Width, k.width);
        EXPECT_EQ(c.Height, k.height);
        EXPECT_EQ(c.FrameCount, k.count);
        EXPECT_DOUBLE_EQ(c.FrameRate, k.rate);
        EXPECT_EQ(fake.bufUpdates(), 1);
        EXPECT_EQ(c.ViewSize, k.width * k.height * 3);
        EXPECT_EQ(c.DataView != nullptr, c.ViewSize > 0);
    }
}

// An open that Stillpump declines, or that it never finishes because it is gone: the open fails
// (the wait ends there, else this test would never end) and changes nothing.
TEST(FrameReaderClient, AnOpenDeclinedOrLeftByAStillpumpThatIsGoneFailsAndChangesNothing) {
    for (const bool vanishes : {false, true}) {
        SCOPED_TRACE(vanishes ? "gone" : "declined");
        FakeStillpump *server = nullptr;
        FakeStillpump fake([&](const std::string &) -> std::optional<std::string> {
            if (vanishes)
                server->vanish();
            return std::nullopt;
        }, !vanishes);
        server = &fake;
        STILLPUMP c;
        fake.connect(c);
        ASSERT_NE(c.ResultView, nullptr);
        EXPECT_FALSE(c.Open("/videos/missing.mp4"));
        EXPECT_FALSE(c.Opened);
        EXPECT_EQ(c.Width, 0);
        EXPECT_EQ(fake.bufUpdates(), 0);
    }
}

// A slow machine: every reply comes later than the bounds a client might have set itself (the
// open 3 s, "bufupdate" 5 s, a read about 6 s), and every one still counts.
TEST(FrameReaderClient, RepliesAsLateAsASlowMachineMakesThemStillCount) {
    FakeStillpump fake([](const std::string &cmd) -> std::optional<std::string> {
        const bool open = cmd.rfind("open ", 0) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(open ? 4000 : cmd == "bufupdate" ? 6000 : 8000));
        return open ? std::string("2 2 10 25") : std::string();
    });
    fake.nextDataBytes = 12;
    STILLPUMP c;
    fake.connect(c);
    ASSERT_TRUE(c.Open("/v.mp4"));
    EXPECT_EQ(fake.bufUpdates(), 1);
    EXPECT_EQ(c.ViewSize, 12);
    ASSERT_NE(c.DataView, nullptr) << "the block made by the late \"bufupdate\" is mapped";
    c.Seek(3);
    EXPECT_TRUE(c.Read());
    EXPECT_EQ(c.Position, 4);
}

TEST(FrameReaderClient, FramesPerReadChangesOnlyWithinOneToTwenty) {
    FakeStillpump fake([](const std::string &cmd) -> std::optional<std::string> {
        return cmd.rfind("open ", 0) == 0 ? std::string("4 2 10 25") : std::string();
    });
    fake.nextDataBytes = 20 * 4 * 2 * 3;
    STILLPUMP c;
    fake.connect(c);
    ASSERT_TRUE(c.Open("/v.mp4"));
    const int updates = fake.bufUpdates();
    for (int n : {0, 21, -3}) {
        c.SetFramesBuf(n);
        EXPECT_EQ(c.FramesPerRead, 1);
        EXPECT_EQ(fake.bufUpdates(), updates);
        EXPECT_EQ(fake.commandText(), "bufupdate");  // nothing sent
    }
    c.SetFramesBuf(20);
    EXPECT_EQ(c.FramesPerRead, 20);
    EXPECT_EQ(fake.bufUpdates(), updates + 1);
    EXPECT_EQ(c.ViewSize, 20 * 4 * 2 * 3);
    ASSERT_NE(c.DataView, nullptr);
    c.ResizeVideoBuf();
    EXPECT_EQ(c.BufferSize, 20 * 4 * 2 * 3);
    EXPECT_TRUE(c.GetData());
}

TEST(FrameReaderClient, ReadsMovePositionOnlyWhenAnswered) {
    std::atomic<bool> answerReads{true};
    FakeStillpump fake([&](const std::string &cmd) -> std::optional<std::string> {
        if (cmd.rfind("read ", 0) == 0 && !answerReads)
            return std::nullopt;
        return cmd.rfind("open ", 0) == 0 ? std::string("2 2 10 25") : std::string();
    });
    fake.nextDataBytes = 12;
    STILLPUMP c;
    fake.connect(c);
    ASSERT_TRUE(c.Open("/v.mp4"));
    c.Seek(7);
    ASSERT_TRUE(c.Read());
    EXPECT_EQ(c.Position, 8);
    answerReads = false;
    EXPECT_FALSE(c.Read());  // "read 8" declined
    EXPECT_EQ(c.Position, 8);
    EXPECT_TRUE(c.ReadAsync());
    EXPECT_EQ(fake.commandText(), "read 8 1");
    EXPECT_EQ(c.Position, 9);
}

TEST(FrameReaderClient, CloseForgetsTheVideoEvenWithoutAnAnswer) {
    std::atomic<bool> answer{true};
    FakeStillpump fake([&](const std::string &cmd) -> std::optional<std::string> {
        if (cmd == "close" && !answer)
            return std::nullopt;
        return cmd.rfind("open ", 0) == 0 ? std::string("2 2 10 25") : std::string();
    });
    STILLPUMP c;
    fake.connect(c);
    ASSERT_TRUE(c.Open("/v.mp4"));
    answer = false;
    EXPECT_FALSE(c.Close());
    EXPECT_FALSE(c.Opened);
}

TEST(FrameReaderClient, GetDataCopiesTheBlockAtTheBuffersSize) {
    FakeStillpump fake([](const std::string &cmd) -> std::optional<std::string> {
        return cmd.rfind("open ", 0) == 0 ? std::string("2 1 10 25") : std::string();
    });
    fake.nextDataBytes = 6;
    STILLPUMP c;
    fake.connect(c);
    ASSERT_TRUE(c.Open("/v.mp4"));
    EXPECT_EQ(c.ViewSize, 6);
    std::memcpy(c.DataView, "ABCDEF", 6);
    c.ResizeVideoBuf();
    ASSERT_TRUE(c.GetData());
    EXPECT_EQ(std::string(c.Buffer.begin(), c.Buffer.end()), "ABCDEF");
    // A buffer larger than the block: the re-mapping fails and nothing is copied.
    c.BufferSize = 1 << 20;
    c.Buffer.assign(std::size_t(c.BufferSize), 0);
    EXPECT_FALSE(c.GetData());
    EXPECT_FALSE(c.GetData());
}

}  // namespace
