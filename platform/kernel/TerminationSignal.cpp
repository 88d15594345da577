/*
 * Turns the end signals into a flag and a byte in a non-blocking pipe, which is set up only once;
 * a notifier on the pipe's read end calls close on the application's thread.
 */
#include "platform/kernel/TerminationSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_requested{false};

// Only a lock-free store and a write here; with the pipe non-blocking, a full pipe never stalls
// the handler.
void onSignal(int) {
    g_requested = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
}
}  // namespace

void CatchTerminationSignals() {
    if (g_pipe[0] >= 0) return;
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
}

bool EndRequested() { return g_requested; }

void CloseOnTerminationSignal(std::function<void()> close) {
    CatchTerminationSignals();
    if (g_pipe[0] < 0) return;
    // A byte written before this call is still in the pipe: the notifier reports it at once.
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [close] {
        char buffer[16];
        // Drains every byte waiting, so the notifier does not fire again for them.
        while (read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        close();
    });
}
