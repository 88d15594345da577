#include "platform/shell/Shell.h"

#include <QProcess>

#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
bool (*g_openHook)(const UnicodeString &) = nullptr;
}

void SetShellOpenHook(bool (*hook)(const UnicodeString &)) { g_openHook = hook; }

bool ShellOpen(const UnicodeString &fileOrUrl) {
    if (g_openHook) return g_openHook(fileOrUrl);
    return QProcess::startDetached(QStringLiteral("xdg-open"), {fileOrUrl});
}

bool StartProgram(const UnicodeString &program, const QStringList &arguments,
                  const UnicodeString &workingDirectory) {
    return QProcess::startDetached(program, arguments, workingDirectory);
}

qint64 StartChildProgram(const UnicodeString &program, const QStringList &arguments) {
    // Never deleted: destroying a QProcess kills its program at once, before the program could
    // remove its named objects; the kernel's parent-death signal ends it in order instead.
    auto *process = new QProcess();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    const pid_t parent = getpid();
    process->setChildProcessModifier([parent] {
        // Runs in the child before the program starts: only calls that are safe after fork.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
    });
    process->start();
    if (process->waitForStarted(10000))
        return process->processId();
    delete process;
    return 0;
}

bool ChildProgramEnded(qint64 pid) {
    siginfo_t info{};
    // WNOWAIT: the child stays to be reaped by its QProcess. No child of that id (already
    // reaped) has ended too.
    if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno == ECHILD;
    return info.si_pid == pid_t(pid);
}
