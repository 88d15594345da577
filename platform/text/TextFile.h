#pragma once
// Whole-file UTF-8 text reading and writing, shared by the string list and the format writers.
#include <QByteArray>

#include "platform/text/UnicodeString.h"

// The file's bytes. Throws EFOpenError.
QByteArray ReadFileBytes(const UnicodeString &path);

// The file's text, a leading UTF-8 byte-order mark skipped. Throws EFOpenError.
UnicodeString ReadUtf8TextFile(const UnicodeString &path);

// The same from a file opened already, which it closes; the name is for the error.
UnicodeString ReadUtf8TextFile(int fd, const UnicodeString &path);

// Writes the text as UTF-8 with a byte-order mark, through a temporary file in the same folder
// and a rename. Throws EFCreateError; on failure the previous file is left untouched.
void WriteUtf8TextFile(const UnicodeString &path, const UnicodeString &text);

// Writes the bytes through a temporary file and a rename. Throws EFCreateError.
void WriteFileReplacing(const UnicodeString &path, const QByteArray &bytes);
