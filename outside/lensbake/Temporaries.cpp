#include "outside/lensbake/Temporaries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "platform/kernel/ProcessTable.h"
#include "platform/text/ReplacingFile.h"

namespace lensbake {

void RemoveLeftovers(const QString &folder) {
    // Only a result's name can stand before the process id: one of the containers a render
    // writes, whatever the case of its extension. Renders write ".<result>.<host>-<pid>-<random>.part"
    // (the file writer's own form, whose rule for what is left over stands with it); earlier ones
    // wrote ".<result>.<pid>.part".
    static const QRegularExpression written(
        QStringLiteral("^\\.(.+\\.(avi|mp4|mov|mpg|mkv))\\.[0-9a-f]{8}-[0-9]+-[0-9a-f]{16}\\.part$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ours(QStringLiteral("^\\..+\\.(avi|mp4|mov|mpg|mkv)\\.([0-9]+)\\.part$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QDir dir(folder);
    QSet<QString> results;  // each result's leftovers are looked at once
    for (const QFileInfo &f : dir.entryInfoList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (const QRegularExpressionMatch w = written.match(f.fileName()); w.hasMatch()) {
            results.insert(w.captured(1));
            continue;
        }
        const QRegularExpressionMatch m = ours.match(f.fileName());
        if (!m.hasMatch() || f.isSymLink()) continue;
        const std::int64_t pid = m.captured(2).toLongLong();
        if (pid == OwnProcessId() || ProgramRunsAs(pid, program)) continue;
        QFile::remove(f.absoluteFilePath());
    }
    for (const QString &result : results) RemoveLeftoversBeside(dir.filePath(result));
}

}  // namespace lensbake
