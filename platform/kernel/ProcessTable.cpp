#include "platform/kernel/ProcessTable.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {
// The kernel keeps the first 15 bytes of a program's name.
constexpr int kNameBytes = 15;
}  // namespace

bool ProgramRunsAs(std::int64_t pid, const QString &program) {
    if (pid <= 0 || pid > std::int64_t(INT32_MAX)) return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return false;
    // "pid (name) state ...": the name may itself hold spaces and parentheses.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;  // the id exists; what runs there cannot be seen
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < open || close + 2 >= line.size()) return true;
    const char state = line[close + 2];
    if (state == 'Z' || state == 'X') return false;
    return line.mid(open + 1, close - open - 1) == QFile::encodeName(program).left(kNameBytes);
}

std::int64_t OwnProcessId() { return std::int64_t(::getpid()); }
