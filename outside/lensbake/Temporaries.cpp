#include "outside/lensbake/Temporaries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/kernel/ProcessTable.h"

namespace lensbake {

QString TemporaryName(const QFileInfo &result) {
    return result.absolutePath() + QStringLiteral("/.") + result.fileName() +
           QStringLiteral(".%1.part").arg(OwnProcessId());
}

void RemoveLeftovers(const QString &folder) {
    // Only a result's name can stand before the process id: one of the containers a render
    // writes, whatever the case of its extension.
    static const QRegularExpression ours(QStringLiteral("^\\..+\\.(avi|mp4|mov|mpg|mkv)\\.([0-9]+)\\.part$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QDir dir(folder);
    for (const QFileInfo &f : dir.entryInfoList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = ours.match(f.fileName());
        if (!m.hasMatch() || f.isSymLink()) continue;
        const std::int64_t pid = m.captured(2).toLongLong();
        if (pid == OwnProcessId() || ProgramRunsAs(pid, program)) continue;
        QFile::remove(f.absoluteFilePath());
    }
}

}  // namespace lensbake
