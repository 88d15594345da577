// Stillpump: started by a program with a share name as its one argument, it serves decoded
// frames to that program until the program ends (or says "exit"), then removes its objects.
#include <chrono>
#include <cstdio>
#include <thread>

#include "outside/stillpump/FrameServer.h"
#include "platform/kernel/ProcessLifetime.h"

int main(int argc, char **argv) {
    BindToParent();
    WatchTerminationSignals();
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: Stillpump <share name>\n");
        return 2;
    }
    // Servers killed together with their programs (kill -9 of both, a crash of the session)
    // leave their blocks of some megabytes under names never used again: they go now.
    RemoveAbandonedObjects(QStringLiteral("STILLPUMP_"));
    stillpump::FrameServer server;
    if (!server.Create(QString::fromLocal8Bit(argv[1])))
        return 1;
    // Quick polls while commands come, slow ones when idle: a waiting client sees its reply
    // within a millisecond, an idle server costs next to nothing (a first command after a
    // pause waits at most one slow poll).
    using Clock = std::chrono::steady_clock;
    auto busyUntil = Clock::now();
    while (!server.ExitRequested() && !TerminationRequested() && !ParentGone()) {
        if (server.Poll())
            busyUntil = Clock::now() + std::chrono::seconds(2);
        std::this_thread::sleep_for(Clock::now() < busyUntil ? std::chrono::milliseconds(1)
                                                             : std::chrono::milliseconds(25));
    }
    return 0;
}
