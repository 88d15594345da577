#include "platform/text/TextFile.h"

#include <QFile>

#include "platform/text/Exceptions.h"
#include "platform/text/ReplacingFile.h"

QByteArray ReadFileBytes(const UnicodeString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return bytes;
}

UnicodeString ReadUtf8TextFile(const UnicodeString &path) {
    QByteArray bytes = ReadFileBytes(path);
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

void WriteFileReplacing(const UnicodeString &path, const QByteArray &bytes) {
    ReplacingFile file(path);
    file.Write(bytes);
    file.Commit();
}

void WriteUtf8TextFile(const UnicodeString &path, const UnicodeString &text) {
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += text.toUtf8();
    WriteFileReplacing(path, bytes);
}
