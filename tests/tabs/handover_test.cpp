// The command line of a start and the request a later start hands to the running copy.
#include <gtest/gtest.h>

#include <QUuid>

#include <atomic>
#include <thread>

#include "tabs/CommandLine.h"
#include "tabs/HandOver.h"
#include "tests/support/test_videos.h"

using namespace flipdeck;

TEST(CommandLine, ArgumentsAndTheirDefaults) {
    const struct {
        QStringList args;
        QString instance;
        bool hasGroup;
        QString group;
        bool hasMovie;
        QString movie, speed, volume, position;
    } cases[] = {
        {{}, "default", false, "", false, "", "10", "50", "0"},
        {{"-"}, "default", false, "", false, "", "10", "50", "0"},
        {{"home"}, "home", false, "", false, "", "10", "50", "0"},
        {{"home", "-"}, "home", true, "Без разделения", false, "", "10", "50", "0"},
        {{"home", "Боевики", "/v/a b.mkv"}, "home", true, "Боевики", true, "/v/a b.mkv", "10", "50", "0"},
        {{"-", "g", "-", "15", "70", "1234"}, "default", true, "g", true, "-", "15", "70", "1234"},
        {{"i", "g", "/m", "x", "", "1", "extra"}, "i", true, "g", true, "/m", "x", "", "1"},
        // Speed and the rest count only together with a movie path.
        {{"i", "g"}, "i", true, "g", false, "", "10", "50", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join('|').toStdString());
        const StartRequest r = ParseCommandLine(c.args);
        EXPECT_EQ(r.instance, c.instance);
        EXPECT_EQ(r.hasGroup, c.hasGroup);
        if (c.hasGroup) {
            EXPECT_EQ(r.group, c.group);
        }
        EXPECT_EQ(r.hasMovie, c.hasMovie);
        if (c.hasMovie) {
            EXPECT_EQ(r.movie, c.movie);
        }
        EXPECT_EQ(r.speed, c.speed);
        EXPECT_EQ(r.volume, c.volume);
        EXPECT_EQ(r.position, c.position);
    }
}

TEST(HandOverRequest, TextIsTheArgumentsAfterTheInstanceJoinedByTab) {
    const struct {
        QStringList args;
        QString text;
    } cases[] = {
        {{"i"}, ""},
        {{"i", "-"}, "-"},  // the writer does not translate "-"
        {{"i", "g", "/a b/c.mkv"}, "g\t/a b/c.mkv"},
        {{"i", "g", "/m", "15", "70", "5", "seventh"}, "g\t/m\t15\t70\t5\tseventh"},
        {{"i", "", "/m"}, "\t/m"},
    };
    for (const auto &c : cases) EXPECT_EQ(BuildRequestText(c.args), c.text) << c.args.join('|').toStdString();
    EXPECT_EQ(BuildRequestText({"i", QString(1500, u'ж')}), QString(999, u'ж'));
}

TEST(HandOverRequest, BlockBytesAreUtf16LittleEndianWithANul) {
    unsigned char block[kHandOverBytes];
    std::fill(std::begin(block), std::end(block), 0xAB);
    WriteRequest(block, QStringLiteral("Aж"));
    const unsigned char expected[] = {'A', 0x00, 0x36, 0x04, 0x00, 0x00, 0xAB};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), block)) << "leftovers stay untouched";

    // A shorter request after a longer one: the leftovers are never read.
    WriteRequest(block, QStringLiteral("longer request"));
    WriteRequest(block, QStringLiteral("ab"));
    EXPECT_EQ(TakeRequest(block), "ab");
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 0);
    EXPECT_EQ(TakeRequest(block), "") << "a taken request is gone";

    WriteRequest(block, QString(2000, u'x'));
    EXPECT_EQ(TakeRequest(block), QString(999, u'x'));

    // A block without any NUL unit is read to its end and no further.
    std::fill(std::begin(block), std::end(block), 'z');
    EXPECT_EQ(TakeRequest(block).size(), 1000);
}

TEST(HandOverRequest, FieldsReplaceDefaultsOnlyWhenNotEmpty) {
    const struct {
        QString text, group, path, speed, volume, position;
    } cases[] = {
        {"g", "g", "", "10", "50", "0"},
        {"-\t/m", "Без разделения", "/m", "10", "50", "0"},
        {"\t/m\t\t\t", "Без разделения", "/m", "10", "50", "0"},
        {"g\t/m\t15\t70\t5\tignored", "g", "/m", "15", "70", "5"},
        {"g\t/m\tfast", "g", "/m", "fast", "50", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const HandOverRequest r = ParseRequest(c.text);
        EXPECT_EQ(r.group, c.group);
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(r.speed, c.speed);
        EXPECT_EQ(r.volume, c.volume);
        EXPECT_EQ(r.position, c.position);
    }
}

TEST(HandOverRequest, TravelsThroughTheInstanceBlock) {
    const QString instance = "hand/over:" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    EXPECT_FALSE(HandOverToRunningCopy(instance, {instance, "g", "/m"})) << "no running copy, no block";

    HANDLE block = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 2000, BlockName(instance));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(TakeHandedOverRequest(instance), "");
    ASSERT_TRUE(HandOverToRunningCopy(instance, {instance, "first", "/a"}));
    EXPECT_FALSE(HandOverToRunningCopy(instance, {instance, "g", "/m", "15"})) << "a request not yet taken stays";
    EXPECT_EQ(TakeHandedOverRequest(instance), "first\t/a");
    ASSERT_TRUE(HandOverToRunningCopy(instance, {instance, "g", "/m", "15"}));
    EXPECT_EQ(TakeHandedOverRequest(instance), "g\t/m\t15");
    EXPECT_EQ(TakeHandedOverRequest(instance), "");
    CloseHandle(block);
}

// The running copy polls the block while later starts write it: what it takes is always one
// whole request, never the start of one over the end of the request before.
TEST(HandOverRequest, ARequestIsNeverTakenHalfWritten) {
    alignas(8) static unsigned char block[kHandOverBytes] = {};
    const QString requests[] = {QStringLiteral("Группа\t/фильмы/длинное имя первого фильма.mp4\t15\t70\t1234"),
                                QStringLiteral("Группа\t/фильмы/другой.mkv")};
    constexpr int kRequests = 2000;
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int i = 0; i < kRequests; ++i) {
            // Each waits for the other: on a machine with fewer cores than busy threads a spin
            // that does not give way would take a whole time slice a request.
            while (__atomic_load_n(reinterpret_cast<std::uint16_t *>(block), __ATOMIC_ACQUIRE) != 0)
                std::this_thread::yield();
            WriteRequest(block, requests[i % 2]);
        }
        writing = false;
    });
    int taken = 0, torn = 0;
    while (writing || __atomic_load_n(reinterpret_cast<std::uint16_t *>(block), __ATOMIC_ACQUIRE) != 0) {
        const QString text = TakeRequest(block);
        if (text.isEmpty()) {
            std::this_thread::yield();
            continue;
        }
        ++taken;
        if (text != requests[0] && text != requests[1]) ++torn;
    }
    writer.join();
    EXPECT_EQ(taken, kRequests);
    EXPECT_EQ(torn, 0);
}
