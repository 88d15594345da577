#include "platform/shell/Shell.h"

#include <QProcess>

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
