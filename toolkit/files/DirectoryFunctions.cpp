#include "toolkit/files/DirectoryFunctions.h"

#include <QFileInfo>

#include "platform/files/DirectorySearch.h"
#include "platform/shell/TreeOperations.h"
#include "platform/text/FloatText.h"

namespace {
const QString kLineEnd = QStringLiteral("\r\n");
const QString kAll = QStringLiteral("*.*");

UnicodeString join(const UnicodeString &directory, const UnicodeString &name) {
    return directory + u'/' + name;
}

// A subdirectory entry of a directory search; a link to one is listed but not entered.
bool isSubdirectory(const TSearchRec &rec) { return (rec.Attr & faDirectory) != 0; }
bool mayDescend(const TSearchRec &rec) { return (rec.Attr & faSymLink) == 0; }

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

void addDirs(const UnicodeString &directory, bool recursive, TStringList &out) {
    forEachSubdirectory(directory, [&](const TSearchRec &rec) {
        out.Add(join(directory, rec.Name));
        if (recursive && mayDescend(rec)) addDirs(join(directory, rec.Name), true, out);
    });
}

bool directoryExists(const UnicodeString &path) { return QFileInfo(path).isDir(); }
}  // namespace

void GetFilesFromDirectory(UnicodeString directory, UnicodeString mask, bool recursive,
                           bool withDirs, TStringList *list) {
    addFiles(directory, mask, anyName, *list);
    if (!recursive) return;
    forEachSubdirectory(directory, [&](const TSearchRec &rec) {
        const UnicodeString sub = join(directory, rec.Name);
        if (withDirs) list->Add(sub);
        if (mayDescend(rec)) GetFilesFromDirectory(sub, mask, true, withDirs, list);
    });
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

// Each tree operation's own result is not read: success is what the file system shows after.
bool DeleteDirectoryFull(UnicodeString directory) {
    MoveTreeToTrash(directory);
    return !directoryExists(directory);
}

bool MoveDirectoryFull(UnicodeString source, UnicodeString target) {
    MoveTree(source, target);
    return directoryExists(target);
}

bool CopyDirectoryFull(UnicodeString source, UnicodeString target) {
    CopyTree(source, target);
    return directoryExists(target);
}

std::int64_t getFileSize(UnicodeString path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}
