#pragma once
// How a name given by a program becomes the name of a file or a kernel object.
//
// The rule, the same for every use: the characters that cannot stand in a file name or an
// object name - '/', '\', ':', every control character (U+0000-U+001F, U+007F-U+009F), a lone
// surrogate - and the escape character '%' itself become '%' followed by the four upper-case hex
// digits of their UTF-16 unit ("a/b" -> "a%002Fb"). Every other character stays. A result longer
// than 200 bytes in UTF-8 is cut at a character boundary and ends in "~" and 16 hex digits of
// its SHA-1, so that distinct long names stay distinct. Distinct names give distinct results.
#include "platform/text/UnicodeString.h"

UnicodeString SafeObjectName(const UnicodeString &name);

namespace kernel {
// The user's private folder for the lock files of mutexes: $XDG_RUNTIME_DIR when it is a folder
// only the user can enter, otherwise /tmp/bundle-runtime-<uid>, created with mode 0700. Empty
// when neither can be used safely (a folder that belongs to someone else or is open to others).
QString RuntimeFolder();
// The lock file of a mutex name.
QString MutexLockPath(const UnicodeString &name);
// The shared-memory object name of a block name: scoped per user.
QByteArray SharedMemoryName(const UnicodeString &name);
}  // namespace kernel
