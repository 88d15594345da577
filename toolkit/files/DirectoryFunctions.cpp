#include "toolkit/files/DirectoryFunctions.h"

#include <set>
#include <sys/stat.h>
#include <utility>

#include "platform/files/DirectorySearch.h"
#include "platform/files/FileNames.h"
#include "platform/files/FolderBytes.h"
#include "platform/shell/TreeOperations.h"
#include "platform/text/FloatText.h"

namespace {
const QString kLineEnd = QStringLiteral("\r\n");
const QString kAll = QStringLiteral("*.*");

UnicodeString join(const UnicodeString &directory, const UnicodeString &name) {
    return directory + u'/' + name;
}

bool isSubdirectory(const TSearchRec &rec) { return (rec.Attr & faDirectory) != 0; }

// A recursive listing's way: the folders it is in, from the one it was given down to the current
// one, by their real paths (links resolved), and the folders it has entered through a link.
struct Walk {
    QStringList folders;
    std::set<std::pair<dev_t, ino_t>> enteredByLink;
};

UnicodeString realPath(const UnicodeString &path) { return FileNameFromBytes(RealPath(FileNameBytes(path))); }

// A link to a folder is entered like the folder itself, unless it leads back to a folder the
// listing is in or to one above it: that would list the same files again without end. (Every
// endless walk needs such a link, since a real subfolder always lies deeper.) And each folder is
// entered through a link once: folders linked to each other would otherwise be listed in every
// order they can be reached in, a listing that grows with the factorial of their number.
bool mayDescend(const UnicodeString &directory, const TSearchRec &rec, Walk &walk) {
    if ((rec.Attr & faSymLink) == 0) return true;
    const UnicodeString path = join(directory, rec.Name);
    const UnicodeString target = realPath(path);
    struct stat status {};
    if (target.isEmpty() || ::stat(FileNameBytes(path).constData(), &status) != 0) return false;
    const UnicodeString above = target.endsWith(u'/') ? target : target + u'/';
    for (const UnicodeString &folder : walk.folders)
        if (folder == target || folder.startsWith(above)) return false;
    return walk.enteredByLink.insert({status.st_dev, status.st_ino}).second;
}

bool isDotEntry(const TSearchRec &rec) {
    return rec.Name == QStringLiteral(".") || rec.Name == QStringLiteral("..");
}

UnicodeString upperEnd(const UnicodeString &name, int n) { return UserLocale().toUpper(name.right(n)); }

bool isSound(const UnicodeString &name) {
    const UnicodeString end = upperEnd(name, 4);
    return end == QStringLiteral(".OGG") || end == QStringLiteral(".MP3") || end == QStringLiteral(".WAV");
}

bool isPicture(const UnicodeString &name) {
    return upperEnd(name, 4) == QStringLiteral(".JPG") || upperEnd(name, 5) == QStringLiteral(".JPEG") ||
           upperEnd(name, 4) == QStringLiteral(".PNG") || upperEnd(name, 4) == QStringLiteral(".GIF");
}

// The files of one directory (not its subdirectories) that pass the test, in search order.
template <class Test>
void addFiles(const UnicodeString &directory, const UnicodeString &mask, Test test,
              TStringList &out) {
    DirectorySearch search(join(directory, mask), faNormal);
    TSearchRec rec;
    while (search.Next(rec))
        if (test(rec.Name)) out.Add(join(directory, rec.Name));
}

bool anyName(const UnicodeString &) { return true; }

UnicodeString listingText(const TStringList &list) { return list.Text(); }

// Every subdirectory entry of the directory, in search order.
template <class Visit>
void forEachSubdirectory(const UnicodeString &directory, Visit visit) {
    DirectorySearch search(join(directory, kAll), faDirectory);
    TSearchRec rec;
    while (search.Next(rec))
        if (isSubdirectory(rec) && !isDotEntry(rec)) visit(rec);
}

// visit(sub) for every subdirectory, then enter(sub) for each that a recursive listing goes
// into, with the walk grown by it meanwhile.
template <class Visit, class Enter>
void walkSubdirectories(const UnicodeString &directory, Walk &walk, Visit visit, Enter enter) {
    forEachSubdirectory(directory, [&](const TSearchRec &rec) {
        const UnicodeString sub = join(directory, rec.Name);
        visit(sub);
        if (!mayDescend(directory, rec, walk)) return;
        walk.folders.append(realPath(sub));
        enter(sub);
        walk.folders.removeLast();
    });
}

void addDirs(const UnicodeString &directory, Walk &walk, TStringList &out) {
    walkSubdirectories(
        directory, walk, [&](const UnicodeString &sub) { out.Add(sub); },
        [&](const UnicodeString &sub) { addDirs(sub, walk, out); });
}

void addDirs(const UnicodeString &directory, bool recursive, TStringList &out) {
    if (!recursive) {
        forEachSubdirectory(directory, [&](const TSearchRec &rec) { out.Add(join(directory, rec.Name)); });
        return;
    }
    Walk walk{{realPath(directory)}, {}};
    addDirs(directory, walk, out);
}

void addTreeFiles(const UnicodeString &directory, const UnicodeString &mask, bool withDirs, Walk &walk,
                  TStringList &out) {
    addFiles(directory, mask, anyName, out);
    walkSubdirectories(
        directory, walk, [&](const UnicodeString &sub) { if (withDirs) out.Add(sub); },
        [&](const UnicodeString &sub) { addTreeFiles(sub, mask, withDirs, walk, out); });
}

bool directoryExists(const UnicodeString &path) { return FollowedKindAt(FileNameBytes(path)) == EntryKind::Folder; }

bool entryExists(const UnicodeString &path) { return KindAt(FileNameBytes(path)) != EntryKind::Missing; }
}  // namespace

void GetFilesFromDirectory(UnicodeString directory, UnicodeString mask, bool recursive,
                           bool withDirs, TStringList *list) {
    if (!recursive) {
        addFiles(directory, mask, anyName, *list);
        return;
    }
    Walk walk{{realPath(directory)}, {}};
    addTreeFiles(directory, mask, withDirs, walk, *list);
}

UnicodeString GetFilesFromDirectory(UnicodeString directory, UnicodeString mask, bool recursive,
                                    bool withDirs) {
    TStringList list;
    GetFilesFromDirectory(directory, mask, recursive, withDirs, &list);
    return listingText(list);
}

UnicodeString GetDirsFromDirectory(UnicodeString directory, bool recursive) {
    TStringList list;
    addDirs(directory, recursive, list);
    return listingText(list);
}

int GetDirsFromDirectory(UnicodeString directory, bool recursive, TStringList *list) {
    if (directory.endsWith(u'/')) directory.chop(1);
    list->Clear();
    addDirs(directory, recursive, *list);
    return list->Count();
}

UnicodeString GetSoundFromDirectory(UnicodeString directory) {
    TStringList list;
    addFiles(directory, kAll, isSound, list);
    return listingText(list);
}

UnicodeString GetPicturesFromDirectory(UnicodeString directory) {
    TStringList list;
    addFiles(directory, kAll, isPicture, list);
    return listingText(list);
}

int GetPicturesFromDirectory(UnicodeString directory, TStringList *list) {
    list->Clear();
    addFiles(directory, kAll, isPicture, *list);
    return list->Count();
}

// Success is what the file system shows after; a move or a copy that left something out is a
// failure all the same, even onto a target folder that was already there. (A source that is
// not there leaves nothing out.)
bool DeleteDirectoryFull(UnicodeString directory) {
    MoveTreeToTrash(directory);
    return !directoryExists(directory);
}

bool MoveDirectoryFull(UnicodeString source, UnicodeString target) {
    const bool whole = MoveTree(source, target) || !entryExists(source);
    return whole && directoryExists(target);
}

bool CopyDirectoryFull(UnicodeString source, UnicodeString target) {
    const bool whole = CopyTree(source, target) || !entryExists(source);
    return whole && directoryExists(target);
}

std::int64_t getFileSize(UnicodeString path) {
    struct stat status {};
    const QByteArray bytes = FileNameBytes(path);
    if (bytes.isEmpty() || ::stat(bytes.constData(), &status) != 0) return -1;
    return status.st_size;
}
