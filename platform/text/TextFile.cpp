/*
 * Reads files whole, throwing EFOpenError with the path and Qt's error text, and writes them only
 * through ReplacingFile, so the target is replaced whole or not at all. The UTF-8 text forms drop
 * a leading byte-order mark on reading and add one on writing.
 */
#include "platform/text/TextFile.h"

#include <QFile>

#include <unistd.h>

#include "platform/text/Exceptions.h"
#include "platform/text/ReplacingFile.h"

namespace {
QByteArray readAll(QFile &file, const UnicodeString &path) {
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return bytes;
}

UnicodeString utf8Text(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}
}  // namespace

QByteArray ReadFileBytes(const UnicodeString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return readAll(file, path);
}

UnicodeString ReadUtf8TextFile(const UnicodeString &path) { return utf8Text(ReadFileBytes(path)); }

UnicodeString ReadUtf8TextFile(int fd, const UnicodeString &path) {
    QFile file;
    // The descriptor belongs to this function from the call on: QFile closes it when done, and a
    // failed open closes it before throwing.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    }
    return utf8Text(readAll(file, path));
}

void WriteFileReplacing(const UnicodeString &path, const QByteArray &bytes) {
    ReplacingFile file(path);
    file.Write(bytes);
    // If Write or Commit throws, the hidden file is removed and the target keeps its old content.
    file.Commit();
}

void WriteUtf8TextFile(const UnicodeString &path, const UnicodeString &text) {
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += text.toUtf8();
    WriteFileReplacing(path, bytes);
}
