#include "tests/fuzz/fuzz_input.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

namespace fuzzing {

QByteArray BytesOf(const std::uint8_t *data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

QString TextOf(const std::uint8_t *data, std::size_t size) { return QString::fromUtf8(BytesOf(data, size)); }

const QString &InputFolder() {
    // In memory where the system has it: a reader that takes a path is then fuzzed at the speed
    // of the reader, not of the disk.
    static const QFileInfo memory(QStringLiteral("/dev/shm"));
    static QTemporaryDir folder((memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath()) +
                                QStringLiteral("/fuzz-input-XXXXXX"));
    static const QString path = folder.path();
    if (!folder.isValid()) std::abort();
    return path;
}

QString WriteInputFile(const QString &name, const QByteArray &bytes) {
    const QString path = InputFolder() + u'/' + name;
    QFile file(path);
    // A target that cannot give its reader the input would pass without having tested anything.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) std::abort();
    return path;
}

}  // namespace fuzzing
