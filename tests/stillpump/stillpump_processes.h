#pragma once
// What a test can see of running Stillpumps: their named objects and their processes.
#include <QDir>
#include <QList>
#include <QString>

#include "platform/kernel/KernelObjects.h"
#include "tests/support/test_videos.h"

namespace test {

inline bool exists(HANDLE h) {
    if (!h)
        return false;
    CloseHandle(h);
    return true;
}

inline bool mutexExists(const QString &share) { return exists(OpenMutex(MUTEX_ALL_ACCESS, false, "STILLPUMP_" + share)); }

inline bool anyBlockExists(const QString &share) {
    for (const char *stem : {"STILLPUMP_COMMAND_NAME_", "STILLPUMP_RESULT_NAME_", "STILLPUMP_DATA_NAME_"})
        if (exists(OpenFileMapping(FILE_MAP_ALL_ACCESS, false, stem + share)))
            return true;
    return false;
}

// The Stillpump processes serving the share name that are still alive (a zombie has ended).
inline QList<qint64> stillpumpsOf(const QString &share) {
    QList<qint64> found;
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        pid.toLongLong(&number);
        if (!number)
            continue;
        const QList<QByteArray> args = test::ReadBytes("/proc/" + pid + "/cmdline").split('\0');
        if (args.size() < 2 || !args[0].endsWith("/Stillpump") || args[1] != share.toLocal8Bit())
            continue;
        const QByteArray stat = test::ReadBytes("/proc/" + pid + "/stat");
        const int close = stat.lastIndexOf(')');
        if (close > 0 && close + 2 < stat.size() && stat[close + 2] != 'Z')
            found << pid.toLongLong();
    }
    return found;
}

}  // namespace test
