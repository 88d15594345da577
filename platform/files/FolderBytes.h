#pragma once
// Folders read and made by their names' bytes, with the system's own calls: a name that is not
// UTF-8 is an entry like any other here (Qt's folder reading leaves such names out), and every
// entry is told by its kind before anything opens it, so that nothing waits on a FIFO.
// Paths and names are the bytes FileNames.h gives.
#include <QByteArray>
#include <sys/types.h>

#include "platform/text/UnicodeString.h"
#include <vector>

// What stands at a path, from lstat (or, where asked, stat: links followed).
enum class EntryKind { Missing, File, Folder, Link, Fifo, Other /* sockets and devices */ };

EntryKind KindAt(const QByteArray &path);
EntryKind KindOfMode(mode_t mode);
EntryKind FollowedKindAt(const QByteArray &path);

struct FolderEntry {
    QByteArray name;
    EntryKind kind;  // the entry's own
    EntryKind followedKind;  // a link's target's (Missing when it leads nowhere); else the same
};

// The entries of a folder, "." and ".." left out, in the order the file system gives them;
// nothing when it cannot be read.
std::vector<FolderEntry> ReadFolder(const QByteArray &folder);

// The folder and the missing ones above it, each made with the mode (less the umask); true
// when a folder stands at the path afterwards.
bool MakeFolders(const QByteArray &path, mode_t mode);

// The path with its links resolved, "." and ".." taken out; empty when it does not exist.
QByteArray RealPath(const QByteArray &path);

// The bytes of the name made absolute in the current folder, with "." and ".." and doubled
// separators taken out as text (links are not resolved).
QByteArray AbsolutePathBytes(const UnicodeString &name);
