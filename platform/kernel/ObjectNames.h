#pragma once
// How a name given by a program becomes the name of a file or a kernel object.
//
// The rule, the same for every use: the characters that cannot stand in a file name or an
// object name - '/', '\', ':', every control character (U+0000-U+001F, U+007F-U+009F), a lone
// surrogate - and the escape character '%' itself become '%' followed by the four upper-case hex
// digits of their UTF-16 unit ("a/b" -> "a%002Fb"). Every other character stays. A result longer
// than 200 bytes in UTF-8 is cut at a character boundary and ends in "~" and 16 hex digits of
// its SHA-1, so that distinct long names stay distinct. Distinct names give distinct results.
#include <QStringList>

#include "platform/text/UnicodeString.h"

UnicodeString SafeObjectName(const UnicodeString &name);

namespace kernel {
// A folder we may keep private objects in: ours, a real folder (not a link), closed to others.
bool IsPrivateFolder(const QByteArray &path);
// The user's private folders for the files behind named objects, in the order of preference:
// the session manager's /run/user/<uid>; "bundle-runtime-<uid>" in /tmp, created with mode
// 0700; "bundle-runtime-<host>" in the cache folder of the user's home (as the account database
// names it), created with mode 0700. A folder that belongs to someone else, is open to others
// or is a link is passed over, so a name another account made first never takes the place of
// the user's own. None depends on the environment (TMPDIR, XDG_RUNTIME_DIR, HOME), so every
// start of the user meets every other in them, whatever it was started with. An object made
// while another start of the user found otherwise (a folder taken then freed, the session's
// folder made or gone since) lives in one of the others: objects are looked for in all of them.
QStringList RuntimeFolders();
// The first of them, where new objects are made; empty when none can be used safely.
QString RuntimeFolder();
// The same rule over the given session folder, temporary folder and cache folder.
QStringList RuntimeFoldersIn(const QByteArray &session, const QByteArray &temporary, const QByteArray &cache);
// The lock file of a mutex name, and the file behind a shared block name, in RuntimeFolder().
QString MutexLockPath(const UnicodeString &name);
QString SharedBlockPath(const UnicodeString &name);
// The same in each of RuntimeFolders(), in its order.
QStringList MutexLockPaths(const UnicodeString &name);
QStringList SharedBlockPaths(const UnicodeString &name);
// The folder of a queue name (TurnQueue.h): the one that stands in any of RuntimeFolders(),
// else the one in RuntimeFolder().
QString QueueFolderPath(const UnicodeString &name);
}  // namespace kernel
