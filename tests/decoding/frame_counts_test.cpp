// A film's frame count, counted once for all its readers while its file stays as it is.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/decoding/FrameCounts.h"
#include "tests/support/test_videos.h"

namespace {

std::string FileOf(const QString &name, const QByteArray &bytes) {
    const QString path = test::ScratchDir(QStringLiteral("frame-counts")) + "/" + name;
    test::WriteBytes(path, bytes);
    return path.toStdString();
}

TEST(FrameCounts, ReadersOfOneFilmOpeningAtOnceShareOneCount) {
    // A grid's cells open one film all at once: the count runs while the others ask.
    const std::string film = FileOf("together", "film");
    constexpr int kReaders = 8;
    std::atomic<int> asking{0}, counted{0};
    std::vector<std::int64_t> got(kReaders, -1);
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i)
        readers.emplace_back([&, i] {
            ++asking;
            got[i] = decoding::CountedOnce(film, [&] {
                ++counted;
                while (asking.load() < kReaders) std::this_thread::yield();
                return std::int64_t{1234};
            });
        });
    for (std::thread &t : readers) t.join();
    EXPECT_EQ(counted.load(), 1);
    for (int i = 0; i < kReaders; ++i) EXPECT_EQ(got[i], 1234) << "reader " << i;
}

TEST(FrameCounts, ACountCutShortOrAFileChangedSinceIsCountedAgain) {
    const std::string film = FileOf("changing", "film");
    int counts = 0;
    auto count = [&](std::int64_t frames) {
        return [&counts, frames] {
            ++counts;
            return frames;
        };
    };
    // The reading gave up: nothing kept, the next reader counts.
    EXPECT_EQ(decoding::CountedOnce(film, count(-1)), -1);
    EXPECT_EQ(decoding::CountedOnce(film, count(250)), 250);
    EXPECT_EQ(decoding::CountedOnce(film, count(999)), 250);
    EXPECT_EQ(counts, 2);
    // The same name, another film.
    test::WriteBytes(QString::fromStdString(film), "a longer film");
    EXPECT_EQ(decoding::CountedOnce(film, count(300)), 300);
    EXPECT_EQ(counts, 3);
}

}  // namespace
