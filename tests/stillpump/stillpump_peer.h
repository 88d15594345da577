#pragma once
// The real Stillpump behind the real client, under a share name no other test uses.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>

#include "scenes/FrameReader.h"

namespace test {

class StillpumpPeer {
public:
    StillpumpPeer() {
        static std::atomic<int> counter{0};
        client.SetShareName(QStringLiteral("T%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter));
        client.SetEXE(qEnvironmentVariable("BUNDLE_BIN_DIR") + "/Stillpump");
        client.Run();
    }
    ~StillpumpPeer() {
        // Ended at once, not at the end of the test program, and waited for.
        client.Exit();
        for (int i = 0; i < 1000 && client.Check(); ++i)
            QThread::msleep(5);
    }
    bool connected() const { return client.CommandView && client.ResultView && client.DataView; }

    // A command and whether it was answered (else Stillpump declined it), however long that
    // takes the machine.
    bool ask(const QString &command) {
        client.Command(command);
        return client.AwaitResult();
    }

    episodra::STILLPUMP client;
};

}  // namespace test
