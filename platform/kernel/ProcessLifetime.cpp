/*
 * BindToParent records the parent and asks for SIGTERM at its death; the end signals only set a
 * flag, which a polling loop reads through TerminationRequested.
 */
#include "platform/kernel/ProcessLifetime.h"

#include <csignal>
#include <initializer_list>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
pid_t g_parent = 0;
volatile std::sig_atomic_t g_terminate = 0;

void onTerminate(int) { g_terminate = 1; }
}  // namespace

void BindToParent() {
    g_parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// False before BindToParent runs; a child whose parent died is reparented, so its parent id then
// differs.
bool ParentGone() { return g_parent != 0 && getppid() != g_parent; }

void WatchTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &action, nullptr);
}

bool TerminationRequested() { return g_terminate != 0; }
