// Episodra as the user starts it: each running copy starts its own Stillpump, and none is left
// when the copies are killed.
#include <gtest/gtest.h>

#include <QProcess>
#include <memory>

#include "tests/stillpump/stillpump_processes.h"
#include "tests/support/test_videos.h"

namespace {

using namespace test;

TEST(EpisodraFrameReader, TwoCopiesEachServedByTheirOwnStillpumpAndNoneLeftBehind) {
    std::unique_ptr<QProcess> copies[2];
    QString shares[2];
    for (int i = 0; i < 2; ++i) {
        copies[i] = std::make_unique<QProcess>();
        copies[i]->setProcessChannelMode(QProcess::ForwardedChannels);
        copies[i]->start(qEnvironmentVariable("BUNDLE_BIN_DIR") + "/Episodra", {});
        ASSERT_TRUE(copies[i]->waitForStarted());
        shares[i] = QStringLiteral("EPISODRA_%1").arg(copies[i]->processId());
    }
    for (const QString &share : shares) {
        SCOPED_TRACE(share.toStdString());
        EXPECT_TRUE(WaitFor([&] { return mutexExists(share) && stillpumpsOf(share).size() == 1; },
                            std::chrono::seconds(60)));
        EXPECT_TRUE(anyBlockExists(share));
    }
    EXPECT_NE(stillpumpsOf(shares[0]), stillpumpsOf(shares[1]));
    for (auto &copy : copies) {
        copy->kill();
        copy->waitForFinished();
    }
    for (const QString &share : shares) {
        SCOPED_TRACE(share.toStdString());
        EXPECT_TRUE(WaitFor([&] { return stillpumpsOf(share).isEmpty(); }, std::chrono::seconds(30)));
        // A process that is ending has no command line left while it still holds its files for
        // an instant: a look then joins the holders, and the look after it finds none.
        EXPECT_TRUE(WaitFor([&] { return !mutexExists(share) && !anyBlockExists(share); }, std::chrono::seconds(30)));
    }
}

}  // namespace
