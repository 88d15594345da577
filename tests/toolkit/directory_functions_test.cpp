#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "platform/files/FileNames.h"
#include "tests/support/test_videos.h"
#include "toolkit/files/DirectoryFunctions.h"

namespace {

void touch(const QString &path, const QByteArray &bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    test::WriteBytes(path, bytes);
}

QStringList sorted(QStringList lines) {
    lines.sort();
    return lines;
}

QStringList linesOf(const UnicodeString &text) {
    TStringList list;
    list.SetText(text);
    return list.lines();
}

QStringList prefixed(const QString &root, const QStringList &names) {
    QStringList out;
    for (const QString &n : names) out << root + "/" + n;
    return out;
}

QString parentOf(const QString &path) { return path.left(path.lastIndexOf('/')); }

// Depth first: a directory's files, then each subdirectory's line followed by its contents.
void consumeBlock(const QStringList &lines, int &i, const QString &dir) {
    while (i < lines.size() && parentOf(lines[i]) == dir && !QFileInfo(lines[i]).isDir()) ++i;
    while (i < lines.size() && parentOf(lines[i]) == dir && QFileInfo(lines[i]).isDir()) {
        const QString sub = lines[i++];
        consumeBlock(lines, i, sub);
    }
}

bool isDepthFirst(const QStringList &lines, const QString &root) {
    int i = 0;
    consumeBlock(lines, i, root);
    return i == lines.size();
}

// root: a.avi B.AVI .hidden.avi notes.txt file-link.avi -> a.avi
//       sub/ c.avi .h.avi deeper/ d.avi up -> ../..      .secret/ e.avi      dir-link -> sub
class DirectoryTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = test::ScratchDir("directory-tree") + "/root";
        for (const char *f : {"a.avi", "B.AVI", ".hidden.avi", "notes.txt", "sub/c.avi", "sub/.h.avi",
                              "sub/deeper/d.avi", ".secret/e.avi"})
            touch(root + "/" + f);
        QDir().mkpath(root + "/empty");
        ASSERT_TRUE(QFile::link("a.avi", root + "/file-link.avi"));
        ASSERT_TRUE(QFile::link("sub", root + "/dir-link"));
        ASSERT_TRUE(QFile::link("../..", root + "/sub/deeper/up"));  // back to root: not entered
    }
    QString root;
};

TEST_F(DirectoryTree, FileListingsFlatAndRecursive) {
    const struct { bool recursive, withDirs; QStringList expected; } cases[] = {
        {false, false, {"a.avi", "B.AVI", "file-link.avi"}},
        {false, true, {"a.avi", "B.AVI", "file-link.avi"}},  // withDirs needs recursive
        {true, false, {"a.avi", "B.AVI", "file-link.avi", "sub/c.avi", "sub/deeper/d.avi",
                       "dir-link/c.avi", "dir-link/deeper/d.avi"}},
        {true, true, {"a.avi", "B.AVI", "file-link.avi", "sub", "sub/c.avi", "sub/deeper",
                      "sub/deeper/d.avi", "sub/deeper/up", "empty", "dir-link", "dir-link/c.avi",
                      "dir-link/deeper", "dir-link/deeper/d.avi", "dir-link/deeper/up"}},
    };
    for (const auto &c : cases) {
        const UnicodeString text = GetFilesFromDirectory(root, "*.avi", c.recursive, c.withDirs);
        EXPECT_TRUE(text.endsWith("\r\n"));
        const QStringList lines = linesOf(text);
        EXPECT_EQ(sorted(lines), sorted(prefixed(root, c.expected))) << c.recursive << c.withDirs;
        if (c.withDirs || !c.recursive) {
            EXPECT_TRUE(isDepthFirst(lines, root)) << lines.join('\n').toStdString();
        }

        TStringList list;
        list.Add("kept");
        GetFilesFromDirectory(root, "*.avi", c.recursive, c.withDirs, &list);
        EXPECT_EQ(list.lines(), QStringList{"kept"} + lines);  // the same entries, not cleared
    }
    // "*.*" matches every name, with or without a dot
    EXPECT_EQ(sorted(linesOf(GetFilesFromDirectory(root + "/sub/deeper", "*.*", false, false))),
              QStringList{root + "/sub/deeper/d.avi"});
    EXPECT_EQ(sorted(linesOf(GetFilesFromDirectory(root, "?.avi", false, false))),
              sorted(prefixed(root, {"a.avi", "B.AVI"})));  // without regard to case
}

TEST_F(DirectoryTree, DirectoryListingsParentBeforeChildren) {
    const QStringList all = prefixed(root, {"sub", "sub/deeper", "sub/deeper/up", "empty", "dir-link",
                                            "dir-link/deeper", "dir-link/deeper/up"});
    const QStringList lines = linesOf(GetDirsFromDirectory(root, true));
    EXPECT_EQ(sorted(lines), sorted(all));
    EXPECT_LT(lines.indexOf(root + "/sub"), lines.indexOf(root + "/sub/deeper"));
    EXPECT_EQ(sorted(linesOf(GetDirsFromDirectory(root, false))),
              sorted(prefixed(root, {"sub", "empty", "dir-link"})));

    TStringList list;
    list.Add("cleared");
    EXPECT_EQ(GetDirsFromDirectory(root + "/", true, &list), 7);  // one trailing "/" taken off
    EXPECT_EQ(list.lines(), lines);
}

// Links between siblings, to the folder itself and to folders above: each is listed, and
// entered only while it does not lead back to a folder the listing is in or above one.
TEST(LinkedFolders, EnteredUnlessTheyLeadBack) {
    const QString root = test::ScratchDir("linked-folders") + "/root";
    touch(root + "/x/f.avi");
    touch(root + "/y/g.avi");
    const struct { const char *target, *link; } links[] = {
        {"../y", "x/to-y"}, {"../x", "y/to-x"}, {".", "x/self"}, {"..", "x/top"}, {"../..", "x/above"}};
    for (const auto &l : links) ASSERT_TRUE(QFile::link(l.target, root + "/" + l.link));

    EXPECT_EQ(sorted(linesOf(GetFilesFromDirectory(root, "*.avi", true, false))),
              sorted(prefixed(root, {"x/f.avi", "x/to-y/g.avi", "y/g.avi", "y/to-x/f.avi"})));
    EXPECT_EQ(sorted(linesOf(GetDirsFromDirectory(root, true))),
              sorted(prefixed(root, {"x", "x/to-y", "x/to-y/to-x", "x/self", "x/top", "x/above", "y",
                                     "y/to-x", "y/to-x/to-y", "y/to-x/self", "y/to-x/top",
                                     "y/to-x/above"})));
    // Listed from inside a link, the walk starts at the folder it leads to.
    EXPECT_EQ(sorted(linesOf(GetFilesFromDirectory(root + "/x/to-y", "*.avi", true, false))),
              sorted(prefixed(root + "/x/to-y", {"g.avi", "to-x/f.avi"})));
}

TEST_F(DirectoryTree, DirectoryIsUsedExactlyAsPassed) {
    EXPECT_EQ(sorted(linesOf(GetFilesFromDirectory(root + "/", "*.avi", false, false))),
              sorted(prefixed(root + "/", {"a.avi", "B.AVI", "file-link.avi"})));
    EXPECT_EQ(linesOf(GetDirsFromDirectory(root + "/sub/", false)), QStringList{root + "/sub//deeper"});
}

TEST_F(DirectoryTree, MissingDirectoryListsNothing) {
    const QString missing = root + "/none";
    EXPECT_EQ(GetFilesFromDirectory(missing, "*.*", true, true), "");
    EXPECT_EQ(GetDirsFromDirectory(missing, true), "");
    EXPECT_EQ(GetSoundFromDirectory(missing), "");
    EXPECT_EQ(GetPicturesFromDirectory(missing), "");
    TStringList list;
    list.Add("old");
    GetFilesFromDirectory(missing, "*.*", true, true, &list);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(GetDirsFromDirectory(missing, true, &list), 0);
    list.Add("old");
    EXPECT_EQ(GetPicturesFromDirectory(missing, &list), 0);
    EXPECT_EQ(list.Count(), 0);
}

TEST(SoundAndPictureListings, ByTheUpperCasedEndOfTheName) {
    const QString dir = test::ScratchDir("media-names");
    for (const char *f : {"song.Mp3", "a.ogg", "B.wav", "p.jpeg", "q.JPG", "r.Png", "s.gif", "t.mp3x",
                          "u.ogg.bak", "v.bmp", ".x.mp3", ".y.png", "z.GIF.txt"})
        touch(dir + "/" + f);
    QDir().mkpath(dir + "/w.jpg");
    QDir().mkpath(dir + "/inner");
    touch(dir + "/inner/deep.mp3");
    touch(dir + "/inner/deep.png");

    EXPECT_EQ(sorted(linesOf(GetSoundFromDirectory(dir))), sorted(prefixed(dir, {"song.Mp3", "a.ogg", "B.wav"})));
    const QStringList pictures = prefixed(dir, {"p.jpeg", "q.JPG", "r.Png", "s.gif"});
    EXPECT_EQ(sorted(linesOf(GetPicturesFromDirectory(dir))), sorted(pictures));
    TStringList list;
    list.Add("cleared");
    EXPECT_EQ(GetPicturesFromDirectory(dir, &list), 4);
    EXPECT_EQ(sorted(list.lines()), sorted(pictures));
}

// A folder on another file system than the test's scratch folder, when the machine has one.
QString otherFileSystem(const QString &here) {
    const QString root = QStorageInfo(here).rootPath();
    for (const QString &candidate : {QStringLiteral("/dev/shm"), QDir::tempPath(), qEnvironmentVariable("XDG_RUNTIME_DIR")}) {
        const QFileInfo info(candidate);
        if (!candidate.isEmpty() && info.isDir() && info.isWritable() && QStorageInfo(candidate).rootPath() != root)
            return candidate;
    }
    return {};
}

// The trash of the desktop lives under the user's data folder: a test gets its own, on a
// fresh account that has no data folder yet.
class TreeOperations : public DirectoryTree {
protected:
    void SetUp() override {
        DirectoryTree::SetUp();
        base = QFileInfo(root).absolutePath();
        oldHome = qgetenv("HOME");
        oldData = qgetenv("XDG_DATA_HOME");
        QDir().mkpath(base + "/home");
        qputenv("HOME", (base + "/home").toUtf8());
        qunsetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        qputenv("HOME", oldHome);
        if (oldData.isNull()) qunsetenv("XDG_DATA_HOME"); else qputenv("XDG_DATA_HOME", oldData);
    }
    QString base;
    QByteArray oldHome, oldData;
};

QFile::Permissions permissionsOf(const QString &path) {
    return QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

// The lines of a .trashinfo file, and its Path line made back into a path.
struct TrashInfo {
    QList<QByteArray> lines;
    QByteArray path;
};

TrashInfo readInfo(const QString &file) {
    TrashInfo info;
    info.lines = test::ReadBytes(file).split('\n');
    for (const QByteArray &line : info.lines)
        if (line.startsWith("Path=")) info.path = QByteArray::fromPercentEncoding(line.mid(5));
    return info;
}

TEST_F(TreeOperations, DeleteMakesTheHomeTrashAndMovesTheTreeIntoIt) {
    const struct { QString data; const char *trash; } cases[] = {
        {QString(), "home/.local/share/Trash"},  // the data folder's default place
        {base + "/data/own", "data/own/Trash"},  // a data folder of its own, missing too
        {"relative/data", "home/.local/share/Trash"},  // a relative one does not count
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trash);
        if (!c.data.isNull()) qputenv("XDG_DATA_HOME", c.data.toUtf8());
        const QString trash = base + "/" + c.trash;
        // A name with a line feed, a space, a percent sign and a letter beyond ASCII.
        const QString tree = base + "/odd\nname %41 \u00e9";
        touch(tree + "/inner/f.txt", "kept");
        QStringList seen;
        for (int round = 1; round <= 2; ++round) {  // the second tree of that name gets another
            EXPECT_TRUE(DeleteDirectoryFull(tree));
            EXPECT_FALSE(QFileInfo::exists(tree));
            QStringList infos = QDir(trash + "/info").entryList(QDir::Files);
            ASSERT_EQ(infos.size(), round);
            for (const QString &old : seen) infos.removeOne(old);
            seen << infos;
            const QString entry = infos[0].chopped(QString(".trashinfo").size());
            EXPECT_EQ(test::ReadBytes(trash + "/files/" + entry + "/inner/f.txt"), "kept");
            const TrashInfo info = readInfo(trash + "/info/" + infos[0]);
            ASSERT_EQ(info.lines.size(), 4);  // three lines, each ended
            EXPECT_EQ(info.lines[0], "[Trash Info]");
            EXPECT_TRUE(info.lines[1].endsWith("/odd%0Aname%20%2541%20%C3%A9")) << info.lines[1].data();
            EXPECT_EQ(info.path, QFile::encodeName(tree));  // it goes back where it was
            EXPECT_TRUE(QRegularExpression("^DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")
                            .match(QString::fromLatin1(info.lines[2])).hasMatch()) << info.lines[2].data();
            touch(tree + "/inner/f.txt", "kept");
        }
        QDir(tree).removeRecursively();
        for (const QString &folder : {trash, trash + "/files", trash + "/info"})
            EXPECT_EQ(permissionsOf(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) << folder.toStdString();
        QDir(trash).removeRecursively();
    }

    EXPECT_TRUE(DeleteDirectoryFull(root));
    EXPECT_TRUE(QFileInfo::exists(base + "/home/.local/share/Trash/files/root/.secret/e.avi"));
    // a path that is not there (and the empty one) is already deleted
    EXPECT_TRUE(DeleteDirectoryFull(root));
    EXPECT_TRUE(DeleteDirectoryFull(""));
}

// On another file system than the home trash, an item goes to the trash at that file system's
// top, private to the user, with its Path line relative to the top.
TEST_F(TreeOperations, DeleteOnAnotherFileSystemUsesTheTrashAtItsTop) {
    const QString other = otherFileSystem(base);
    if (other.isEmpty()) GTEST_SKIP() << "no second file system to delete on";
    QTemporaryDir away(other + "/tree-trash-XXXXXX");
    ASSERT_TRUE(away.isValid());
    const QString top = QStorageInfo(other).rootPath();
    const QString trash = (top == "/" ? QString() : top) + "/.Trash-" + QString::number(QFileInfo(away.path()).ownerId());
    const bool trashWasThere = QFileInfo::exists(trash);
    const QString tree = away.path() + "/gone";
    touch(tree + "/f.txt", "kept");

    EXPECT_TRUE(DeleteDirectoryFull(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    // Other trashed items named so may be there: ours is the one whose Path leads to the tree.
    const QStringList infos = QDir(trash + "/info").entryList({"gone*.trashinfo"}, QDir::Files);
    QString mine;
    for (const QString &info : infos)
        if (readInfo(trash + "/info/" + info).path == QFile::encodeName(tree).mid(top.size() == 1 ? 1 : top.size() + 1))
            mine = info.chopped(QString(".trashinfo").size());
    ASSERT_FALSE(mine.isEmpty()) << infos.join(' ').toStdString();
    EXPECT_EQ(test::ReadBytes(trash + "/files/" + mine + "/f.txt"), "kept");
    EXPECT_EQ(permissionsOf(trash), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(QFileInfo::exists(base + "/home/.local/share/Trash/files/gone"));

    QDir(trash + "/files/" + mine).removeRecursively();
    QFile::remove(trash + "/info/" + mine + ".trashinfo");
    if (!trashWasThere) QDir(trash).removeRecursively();
}

TEST_F(TreeOperations, MoveRenamesOnANameCollision) {
    const QString target = base + "/new/place";  // folders above are made
    EXPECT_TRUE(MoveDirectoryFull(root + "/sub", target));
    EXPECT_FALSE(QFileInfo::exists(root + "/sub"));
    EXPECT_TRUE(QFileInfo::exists(target + "/deeper/d.avi"));
    EXPECT_TRUE(QFileInfo::exists(target + "/.h.avi"));

    // into an existing folder that already holds the name: the moved tree gets a new one
    const QString shelf = base + "/shelf";
    touch(shelf + "/place/mine.txt");
    EXPECT_TRUE(MoveDirectoryFull(target, shelf));
    EXPECT_TRUE(QFileInfo::exists(shelf + "/place/mine.txt"));
    EXPECT_FALSE(QFileInfo::exists(shelf + "/place/c.avi"));
    EXPECT_TRUE(QFileInfo::exists(shelf + "/place (2)/c.avi"));

    // a tree cannot be moved into itself
    EXPECT_FALSE(MoveDirectoryFull(shelf, shelf + "/place/inner"));
    EXPECT_TRUE(QFileInfo::exists(shelf + "/place/mine.txt"));
    // nothing to move, but the target exists: judged by the target alone
    EXPECT_TRUE(MoveDirectoryFull(base + "/nothing", shelf));
    EXPECT_FALSE(MoveDirectoryFull(base + "/nothing", base + "/nowhere"));
}

TEST_F(TreeOperations, CopyReplacesFilesAndKeepsLinksAsLinks) {
    const QString copy = base + "/copy";
    EXPECT_TRUE(CopyDirectoryFull(root, copy));
    EXPECT_TRUE(QFileInfo::exists(root + "/sub/c.avi"));  // the source stays
    EXPECT_TRUE(QFileInfo::exists(copy + "/.secret/e.avi"));
    EXPECT_TRUE(QFileInfo::exists(copy + "/empty"));
    EXPECT_TRUE(QFileInfo(copy + "/dir-link").isSymLink());
    EXPECT_EQ(QFileInfo(copy + "/dir-link").symLinkTarget(), copy + "/sub");  // relative stays relative

    // into an existing folder: merged, files replaced, other files kept
    const QString shelf = base + "/shelf";
    touch(shelf + "/root/a.avi", "old");
    touch(shelf + "/root/other.txt");
    touch(root + "/a.avi", "new");
    EXPECT_TRUE(CopyDirectoryFull(root, shelf));
    EXPECT_EQ(test::ReadBytes(shelf + "/root/a.avi"), "new");
    EXPECT_TRUE(QFileInfo::exists(shelf + "/root/other.txt"));
    EXPECT_TRUE(QFileInfo::exists(shelf + "/root/sub/deeper/d.avi"));

    EXPECT_FALSE(CopyDirectoryFull(root, root + "/sub/again"));  // not into itself
    EXPECT_FALSE(QFileInfo::exists(root + "/sub/again"));
}

// A tree of odd modes whose every item has a time of its own (to the nanosecond), as a copy
// or a move must keep them.
class KeptAttributes : public ::testing::Test {
protected:
    struct Item {
        const char *path;  // in the tree
        unsigned mode;
    };
    // The tree itself last, as filling it changes its time.
    const std::vector<Item> items{{"/private", 0700}, {"/private/read-only.txt", 0444}, {"/run.sh", 0750},
                                  {"/open.txt", 0666}, {"", 0751}};

    static std::filesystem::file_time_type timeOf(int n) {
        return std::filesystem::file_time_type(std::chrono::seconds(1000000000 + 86400 * n) +
                                               std::chrono::nanoseconds(123456789));
    }
    void makeTree(const QString &tree) {
        for (const char *file : {"/private/read-only.txt", "/run.sh", "/open.txt"}) touch(tree + file);
        int n = 0;
        for (const Item &item : items) {
            const std::string path = (tree + item.path).toStdString();
            std::filesystem::permissions(path, std::filesystem::perms(item.mode));
            std::filesystem::last_write_time(path, timeOf(n++));
        }
    }
    void expectKept(const QString &tree) {
        int n = 0;
        for (const Item &item : items) {
            const std::string path = (tree + item.path).toStdString();
            EXPECT_EQ(unsigned(std::filesystem::status(path).permissions()), item.mode) << path;
            EXPECT_EQ(std::filesystem::last_write_time(path).time_since_epoch().count(),
                      timeOf(n++).time_since_epoch().count()) << path;
        }
    }
};

TEST_F(KeptAttributes, CopyKeepsModesAndTimes) {
    const QString dir = test::ScratchDir("kept-by-copy");
    makeTree(dir + "/tree");
    EXPECT_TRUE(CopyDirectoryFull(dir + "/tree", dir + "/copy"));
    expectKept(dir + "/copy");
    // copied again over the first copy, whose read-only file is replaced
    EXPECT_TRUE(CopyDirectoryFull(dir + "/tree", dir + "/copy"));
    expectKept(dir + "/copy/tree");
}

TEST_F(KeptAttributes, MoveToAnotherFileSystemKeepsModesAndTimes) {
    const QString dir = test::ScratchDir("kept-by-move");
    const QString other = otherFileSystem(dir);
    if (other.isEmpty()) GTEST_SKIP() << "no second file system to move to";
    QTemporaryDir away(other + "/tree-move-XXXXXX");
    ASSERT_TRUE(away.isValid());
    makeTree(dir + "/tree");
    EXPECT_TRUE(MoveDirectoryFull(dir + "/tree", away.path() + "/moved"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/tree"));
    expectKept(away.path() + "/moved");
}

// Trees of every kind of entry and of names that are not UTF-8, made by their bytes.
namespace odd {

using Bytes = QByteArray;

Bytes at(const Bytes &root, const Bytes &relative) { return root + '/' + relative; }

void writeAt(const Bytes &path, const Bytes &bytes, off_t offset = 0) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.data();
    ASSERT_EQ(::pwrite(fd, bytes.constData(), bytes.size(), offset), bytes.size());
    ::close(fd);
}

void makeFolder(const Bytes &path) { ASSERT_EQ(::mkdir(path.constData(), 0755), 0) << path.data(); }

// What a tree holds, by paths relative to its top: every entry a whole copy holds, the entries
// no copy can hold, and how often a recursive listing of its files reaches each real file.
struct Tree {
    std::vector<Bytes> entries;
    std::vector<Bytes> leftOut;
    std::map<Bytes, int> reached;
};

Tree byteNames(const Bytes &root) {
    writeAt(at(root, "bad\xff.mp3"), "sound");
    writeAt(at(root, "caf\xe9.jpg"), "picture");
    makeFolder(at(root, "dir\xfe"));
    writeAt(at(root, "dir\xfe/inner\xff.avi"), "film");
    writeAt(at(root, "plain.avi"), "plain");
    return {{"bad\xff.mp3", "caf\xe9.jpg", "dir\xfe", "dir\xfe/inner\xff.avi", "plain.avi"},
            {},
            {{"bad\xff.mp3", 1}, {"caf\xe9.jpg", 1}, {"dir\xfe/inner\xff.avi", 1}, {"plain.avi", 1}}};
}

Tree fifo(const Bytes &root) {
    EXPECT_EQ(::mkfifo(at(root, "pipe").constData(), 0640), 0);
    writeAt(at(root, "a.txt"), "a");
    return {{"pipe", "a.txt"}, {}, {{"a.txt", 1}}};
}

Tree socketFile(const Bytes &root) {
    // Bound by a short relative name: a socket's path has little room.
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(root.toStdString());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "sock");
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    std::filesystem::current_path(was);
    writeAt(at(root, "a.txt"), "a");
    return {{"a.txt"}, {"sock"}, {{"a.txt", 1}}};
}

constexpr off_t kSparseSize = off_t(5) << 30;

Tree sparse(const Bytes &root) {
    const Bytes big = at(root, "big");
    writeAt(big, "head");
    writeAt(big, "middle", kSparseSize / 2);
    writeAt(big, "tail", kSparseSize - 4);
    return {{"big"}, {}, {{"big", 1}}};
}

constexpr int kSiblings = 6;

// Each sibling links to every other: a listing that follows every path through the links lists
// each ordering of them.
Tree crossLinkedSiblings(const Bytes &root) {
    Tree tree;
    for (int i = 0; i < kSiblings; ++i) {
        const Bytes sibling = "s" + Bytes::number(i);
        makeFolder(at(root, sibling));
        writeAt(at(root, sibling + "/f.txt"), sibling);
        tree.entries.push_back(sibling);
        tree.entries.push_back(sibling + "/f.txt");
        tree.reached[sibling + "/f.txt"] = 2;  // in the folder, and through one link to it
        for (int j = 0; j < kSiblings; ++j) {
            if (i == j) continue;
            const Bytes link = sibling + "/to-s" + Bytes::number(j);
            EXPECT_EQ(::symlink(("../s" + Bytes::number(j)).constData(), at(root, link).constData()), 0);
            tree.entries.push_back(link);
        }
    }
    return tree;
}

// What a copy must match: kind, size, the bytes of each part that holds data, and the room the
// file takes (so holes stay holes).
struct Entry {
    mode_t kind = 0;
    off_t size = 0;
    blkcnt_t blocks = 0;
    std::vector<std::pair<off_t, Bytes>> data;
};

Entry entryAt(const Bytes &path) {
    Entry entry;
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0) return entry;
    entry = {status.st_mode & S_IFMT, status.st_size, status.st_blocks, {}};
    if (!S_ISREG(status.st_mode)) return entry;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    for (off_t from = 0; (from = ::lseek(fd, from, SEEK_DATA)) >= 0;) {
        const off_t to = ::lseek(fd, from, SEEK_HOLE);
        Bytes bytes(to - from, '\0');
        EXPECT_EQ(::pread(fd, bytes.data(), bytes.size(), from), bytes.size());
        entry.data.push_back({from, bytes});
        from = to;
    }
    ::close(fd);
    return entry;
}

// The part of a copy's data that stands where the source's did.
void expectSameEntry(const Entry &source, const Bytes &copy) {
    const Entry made = entryAt(copy);
    ASSERT_NE(made.kind, 0u) << "missing: " << copy.data();
    EXPECT_EQ(made.kind, source.kind) << copy.data();
    if (source.kind != S_IFREG) return;
    EXPECT_EQ(made.size, source.size) << copy.data();
    EXPECT_LE(made.blocks, source.blocks + 64) << copy.data() << ": its holes were filled";
    const int fd = ::open(copy.constData(), O_RDONLY | O_CLOEXEC);
    for (const auto &[offset, bytes] : source.data) {
        Bytes read(bytes.size(), '\0');
        EXPECT_EQ(::pread(fd, read.data(), read.size(), offset), read.size());
        EXPECT_EQ(read, bytes) << copy.data() << " at " << offset;
    }
    ::close(fd);
}

std::map<Bytes, Entry> entriesOf(const Bytes &root, const Tree &tree) {
    std::map<Bytes, Entry> out;
    for (const Bytes &entry : tree.entries) out[entry] = entryAt(at(root, entry));
    return out;
}

bool exists(const Bytes &path) {
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

// The real files a listing reached, each as often as it did, relative to the real top.
std::map<Bytes, int> reachedBy(const UnicodeString &listing, const Bytes &root) {
    const Bytes top = std::filesystem::canonical(root.toStdString()).string().c_str();
    std::map<Bytes, int> reached;
    for (const QString &line : linesOf(listing)) {
        const Bytes real = std::filesystem::canonical(FileNameBytes(line).toStdString()).string().c_str();
        ++reached[real.mid(top.size() + 1)];
    }
    return reached;
}

// A FIFO waits for its writer when opened for reading: a tree call that opens one would hang
// the test. It is given a bound, and a call still waiting then is let go by writing to every
// FIFO in the tree.
template <class Call>
auto bounded(const char *what, const Bytes &tree, Call call) {
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        ADD_FAILURE() << what << " had not returned after 120 s";
        while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            std::error_code error;
            for (const auto &item : std::filesystem::recursive_directory_iterator(tree.toStdString(), error)) {
                if (!item.is_fifo(error)) continue;
                const int fd = ::open(item.path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
        }
    }
    return done.get();
}

}  // namespace odd

TEST_F(TreeOperations, EveryNameAndKindOfEntryIsListedCopiedMovedAndTrashed) {
    using namespace odd;
    const struct {
        const char *what;
        Tree (*make)(const Bytes &root);
        bool whole;  // what copy and move return
        const char *trashed;  // an entry deleted into the trash at the end, or none
    } cases[] = {
        {"names that are not UTF-8", byteNames, true, "dir\xfe"},
        {"a FIFO", fifo, true, nullptr},
        {"a socket", socketFile, false, nullptr},
        {"a sparse file of 5 GiB", sparse, true, nullptr},
        {"sibling folders linked to each other", crossLinkedSiblings, true, nullptr},
    };
    const QString other = otherFileSystem(base);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes top = FileNameBytes(base) + "/odd";
        const Bytes source = top + "/tree";
        std::filesystem::remove_all(top.toStdString());
        std::filesystem::create_directories(source.toStdString());
        const Tree tree = c.make(source);
        const std::map<Bytes, Entry> before = entriesOf(source, tree);
        const UnicodeString from = FileNameFromBytes(source);

        EXPECT_EQ(reachedBy(bounded("the listing", source, [&] { return GetFilesFromDirectory(from, "*.*", true, false); }),
                            source),
                  tree.reached);
        for (const auto &[entry, status] : before)
            if (status.kind == S_IFREG) {
                EXPECT_EQ(getFileSize(FileNameFromBytes(at(source, entry))), status.size) << entry.data();
            }

        const Bytes copy = top + "/copy";
        EXPECT_EQ(bounded("the copy", source, [&] { return CopyDirectoryFull(from, FileNameFromBytes(copy)); }), c.whole);
        for (const auto &[entry, status] : before) expectSameEntry(status, at(copy, entry));
        for (const Bytes &entry : tree.leftOut) EXPECT_FALSE(exists(at(copy, entry))) << entry.data();
        for (const auto &[entry, status] : before) EXPECT_TRUE(exists(at(source, entry))) << entry.data();
        if (c.trashed) {
            EXPECT_TRUE(DeleteDirectoryFull(FileNameFromBytes(at(copy, c.trashed))));
            EXPECT_FALSE(exists(at(copy, c.trashed)));
            const Bytes trashed = FileNameBytes(base) + "/home/.local/share/Trash/files/" + c.trashed;
            for (const auto &[entry, status] : before)
                if (entry.startsWith(Bytes(c.trashed) + '/')) expectSameEntry(status, at(trashed, entry.mid(qstrlen(c.trashed) + 1)));
        }
        std::filesystem::remove_all(copy.toStdString());

        if (other.isEmpty()) continue;
        QTemporaryDir away(other + "/tree-move-XXXXXX");
        ASSERT_TRUE(away.isValid());
        const Bytes moved = FileNameBytes(away.path()) + "/moved";
        EXPECT_EQ(bounded("the move", source, [&] { return MoveDirectoryFull(from, FileNameFromBytes(moved)); }), c.whole);
        for (const auto &[entry, status] : before) expectSameEntry(status, at(moved, entry));
        // What could not go stays, whole, and nothing else does.
        for (const Bytes &entry : tree.leftOut) EXPECT_TRUE(exists(at(source, entry))) << entry.data();
        for (const auto &[entry, status] : before)
            if (status.kind != S_IFDIR) {
                EXPECT_FALSE(exists(at(source, entry))) << entry.data();
            }
        EXPECT_EQ(exists(source), !c.whole);
        std::filesystem::remove_all(FileNameBytes(away.path()).toStdString());  // Qt's would skip names not UTF-8
    }
    if (other.isEmpty()) GTEST_SKIP() << "no second file system: moves to another one were not tried";
}

TEST(GetFileSize, SixtyFourBitSizesAndMissingFiles) {
    const QString dir = test::ScratchDir("file-size");
    touch(dir + "/small", "12345");
    QFile big(dir + "/big");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(5LL << 30));  // sparse: no disk is used
    big.close();
    EXPECT_EQ(getFileSize(dir + "/small"), 5);
    EXPECT_EQ(getFileSize(dir + "/big"), 5LL << 30);
    EXPECT_EQ(getFileSize(dir + "/missing"), -1);
    QFile::remove(dir + "/big");
}

}  // namespace
