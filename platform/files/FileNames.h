#pragma once
// File names on this host are bytes, most of them UTF-8 but not all; the programs hold them as
// text. Qt's own decoding (QFile::decodeName, QCoreApplication::arguments) turns every byte that
// is not UTF-8 into U+FFFD, so such a file could never be found again. Here each byte of a
// sequence that is not valid UTF-8 becomes the lone code unit U+DC00 + byte (U+DC80 to U+DCFF),
// which valid UTF-8 never yields (it cannot encode a surrogate), and goes back to that byte:
// every name comes back as exactly its bytes, and a valid name is the text Qt would give.
//
// Every file name that crosses between the system and a program goes through here: the
// command line, the opening of a file, the checks that a file exists.
#include <QByteArray>
#include <QStringList>
#include <optional>

#include "platform/text/UnicodeString.h"

// The text of a file name's bytes.
UnicodeString FileNameFromBytes(const QByteArray &bytes);
// The bytes of a file name: its kept bytes as they were, the rest in UTF-8 (a lone surrogate
// that no name's bytes give, as from a text made elsewhere, becomes U+FFFD).
QByteArray FileNameBytes(const UnicodeString &name);
// True when the name holds a byte that is not UTF-8.
bool HasForeignBytes(const UnicodeString &name);
// The name as people read it, in window titles, tabs and messages: each of those bytes shown
// as U+FFFD, as the rest of the desktop shows them.
UnicodeString ShownFileName(const UnicodeString &name);

// The name as plain UTF-8 text that still tells its bytes: each byte that is not UTF-8 written
// "%" and two upper-case hexadecimal digits, and each "%" as "%25"; the rest as it is.
UnicodeString EscapedFileName(const UnicodeString &name);
// The name back from its escaped text; nothing when a "%" is not followed by two hexadecimal
// digits.
std::optional<UnicodeString> UnescapedFileName(const UnicodeString &text);

// The command line's arguments after the program's name, as file names.
QStringList FileNameArguments(int argc, char **argv);

// The name made absolute in the process's current folder (itself perhaps not UTF-8); an
// absolute name is returned as it is.
UnicodeString AbsoluteFileName(const UnicodeString &name);
// The name without "." and ".." parts and with one "/" between parts (as QDir::cleanPath
// makes it), its bytes that are not UTF-8 kept: one file, one name.
UnicodeString CleanFileName(const UnicodeString &name);
// A regular file stands at the name (links followed).
bool IsExistingFile(const UnicodeString &name);
// ... and this process may open it for reading.
bool IsReadableFile(const UnicodeString &name);
