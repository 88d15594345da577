// The scene database: every row of the table with its GIF's bytes, written beside the old
// database and renamed over it only when complete.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/database/SqlQuery.h"
#include "platform/ui/TStringGrid.h"
#include "scenes/SceneDatabase.h"
#include "scenes/ScenePictures.h"
#include "tests/support/test_videos.h"

using namespace episodra;

namespace {

struct Row {
    int id;
    double position, length;
    QStringList texts;
    double latitude, longitude;
    QByteArray image;
    bool operator==(const Row &) const = default;
};

std::vector<Row> ReadRows(const QString &path) {
    std::vector<Row> rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return rows;
    }
    sqlite3_stmt *s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "select * from scenes order by id", -1, &s, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        Row r;
        r.id = sqlite3_column_int(s, 0);
        r.position = sqlite3_column_double(s, 1);
        r.length = sqlite3_column_double(s, 2);
        for (int c = 3; c <= 10; ++c)
            r.texts << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)));
        r.latitude = sqlite3_column_double(s, 11);
        r.longitude = sqlite3_column_double(s, 12);
        r.image = QByteArray(static_cast<const char *>(sqlite3_column_blob(s, 13)), sqlite3_column_bytes(s, 13));
        rows.push_back(r);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

// A table of scenes beside a video in a fresh folder; the GIFs are stand-in bytes (the database
// stores whatever the files hold).
struct Fixture {
    QString dir, video;
    TStringGrid grid;
    explicit Fixture(const QString &name) {
        dir = test::ScratchDir(name);
        video = dir + "/фильм.avi";
        test::WriteBytes(video, "video");
        QDir().mkpath(PictureFolder(video));
        grid.SetColCount(13);
    }
    void SetRows(const std::vector<QStringList> &rows) {
        grid.SetRowCount(int(rows.size()) + 1);
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < 13; ++c) grid.SetCell(c, r + 1, rows[r].value(c));
    }
    QByteArray Gif(const QString &start, const QString &length, const QByteArray &bytes) {
        test::WriteBytes(SceneFileName(video, start, length), bytes);
        return bytes;
    }
    QStringList Leftovers() const {
        QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll("фильм.avi");
        names.removeAll("фильм.avi.db");
        return names;
    }
};

QStringList Scene(const QString &start, const QString &length, const QString &title = {},
                  const QString &latitude = {}, const QString &longitude = {}) {
    return {"1", start, length, "Тип", "", "", title, "", "", "", "", latitude, longitude};
}

SceneDatabaseResult WriteSceneDatabase(const QString &video, const TStringGrid &grid) {
    TSQLConnection connection;
    TSQLQuery query;
    return episodra::WriteSceneDatabase(connection, query, video, grid);
}

}  // namespace

TEST(SceneDatabase, RowsWithTheirGifsAndTextsAsTheyStand) {
    Fixture f("db-rows");
    const QString odd = "Ёлки & <\"палки\"> ';drop table scenes;--";
    f.SetRows({Scene("12.34", "5", odd, "55.75", "37,62"), Scene("", "x", "без GIF"), Scene("60", "2.5")});
    const QByteArray a = f.Gif("12.34", "5", QByteArray("GIF89a\0one", 10));
    const QByteArray c = f.Gif("60", "2.5", "GIF89a three");

    ASSERT_EQ(WriteSceneDatabase(f.video, f.grid), SceneDatabaseResult::Written);
    const std::vector<Row> rows = ReadRows(SceneDatabaseName(f.video));
    ASSERT_EQ(rows.size(), 2u);  // the scene without a GIF is left out, the ids stay dense
    EXPECT_EQ(rows[0], (Row{1, 12.34, 5, {"Тип", "", "", odd, "", "", "", ""}, 55.75, 37, a}));
    EXPECT_EQ(rows[1], (Row{2, 60, 2.5, {"Тип", "", "", "", "", "", "", ""}, 0, 0, c}));
    EXPECT_TRUE(f.Leftovers().isEmpty()) << f.Leftovers().join(", ").toStdString();

    // Again, after one GIF went missing: the same database made anew, ids from 1.
    QFile::remove(SceneFileName(f.video, "12.34", "5"));
    ASSERT_EQ(WriteSceneDatabase(f.video, f.grid), SceneDatabaseResult::Written);
    const std::vector<Row> again = ReadRows(SceneDatabaseName(f.video));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].id, 1);
    EXPECT_EQ(again[0].image, c);
}

TEST(SceneDatabase, EmptyTableStoresItsRowOnlyWithAnUnderscoreGif) {
    Fixture f("db-empty");
    f.SetRows({QStringList(13, QString())});
    ASSERT_EQ(WriteSceneDatabase(f.video, f.grid), SceneDatabaseResult::Written);
    EXPECT_TRUE(ReadRows(SceneDatabaseName(f.video)).empty());  // the table, no rows

    EXPECT_TRUE(SceneFileName(f.video, "", "").endsWith(".images/_.gif"));
    const QByteArray gif = f.Gif("", "", "GIF89a");
    ASSERT_EQ(WriteSceneDatabase(f.video, f.grid), SceneDatabaseResult::Written);
    const std::vector<Row> rows = ReadRows(SceneDatabaseName(f.video));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (Row{1, 0, 0, QStringList(8, QString()), 0, 0, gif}));
}

TEST(SceneDatabase, FolderThatCannotBeWrittenIsAConnectionError) {
    Fixture f("db-folder");
    f.SetRows({Scene("1", "1")});
    const QString elsewhere = f.dir + "/no-such-folder/a.avi";
    EXPECT_EQ(WriteSceneDatabase(elsewhere, f.grid), SceneDatabaseResult::ConnectionError);
    EXPECT_FALSE(QFile::exists(SceneDatabaseName(elsewhere)));
}

TEST(SceneDatabase, SceneTextsNeverLeadOutOfThePictureFolder) {
    EXPECT_EQ(SceneFileName("/films/a.avi", "../../etc/x", "5"), "/films/a.avi.images/.._.._etc_x_5.gif");
    EXPECT_EQ(SceneFileName("/films/a.avi", "12.34", "5"), "/films/a.avi.images/12.34_5.gif");
    EXPECT_EQ(PictureFolder("/films/a.avi"), "/films/a.avi.images");
}

// A writer killed half way (here by the file size limit, whose signal ends the process at the
// write that passes it) leaves the previous database as it was.
TEST(SceneDatabase, CrashDuringTheExportKeepsThePreviousDatabase) {
    Fixture f("db-crash");
    std::vector<QStringList> rows;
    for (int i = 0; i < 20; ++i) {
        rows.push_back(Scene(QString::number(i), "5"));
        f.Gif(QString::number(i), "5", QByteArray(20000, char('a' + i)));
    }
    f.SetRows({rows.front()});
    ASSERT_EQ(WriteSceneDatabase(f.video, f.grid), SceneDatabaseResult::Written);
    const QByteArray previous = test::ReadBytes(SceneDatabaseName(f.video));
    f.SetRows(rows);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        WriteSceneDatabase(f.video, f.grid);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the export was expected to be killed, status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(test::ReadBytes(SceneDatabaseName(f.video)), previous);
    EXPECT_EQ(ReadRows(SceneDatabaseName(f.video)).size(), 1u);
    const QStringList leftByTheCrash = f.Leftovers();  // hidden, and never taken for the database
    EXPECT_EQ(leftByTheCrash.size(), 1);

    // A write that fails without ending the process: an error, and still the previous file.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 100000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_ANY_THROW(WriteSceneDatabase(f.video, f.grid));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(test::ReadBytes(SceneDatabaseName(f.video)), previous);
    EXPECT_FALSE(leftByTheCrash.isEmpty());
    EXPECT_TRUE(f.Leftovers().isEmpty()) << "the killed writer's copy goes with the next export, "
                                         << f.Leftovers().join(", ").toStdString();
}

// A link planted at the database's name in a folder others may write to: the database
// replaces the link, the file it pointed to stays as it was, and nothing is left beside it.
TEST(SceneDatabase, ALinkAtItsNameIsReplacedNotWrittenThrough) {
    Fixture f("db-link");
    f.SetRows({Scene("1", "1")});
    f.Gif("1", "1", "GIF89a");
    const QString victim = f.dir + "/victim";
    test::WriteBytes(victim, "victim's own");
    ASSERT_TRUE(QFile::link(victim, SceneDatabaseName(f.video)));
    ASSERT_EQ(WriteSceneDatabase(f.video, f.grid), SceneDatabaseResult::Written);
    EXPECT_EQ(test::ReadBytes(victim), "victim's own");
    EXPECT_FALSE(QFileInfo(SceneDatabaseName(f.video)).isSymLink());
    EXPECT_EQ(ReadRows(SceneDatabaseName(f.video)).size(), 1u);
    QFile::remove(victim);
    EXPECT_TRUE(f.Leftovers().isEmpty()) << f.Leftovers().join(", ").toStdString();
}

// Exports held up half way (each waits for a GIF that is a pipe), then one killed with kill -9:
// the next export removes the temporary database the killed one left, and leaves
// the running one's alone, which then completes as if nothing had happened.
TEST(SceneDatabase, NextExportRemovesWhatAKilledExportLeftButNotARunningOnesFiles) {
    using namespace std::chrono_literals;
    Fixture f("db-killed");
    const QByteArray one = f.Gif("1", "5", "GIF89a one");
    const QByteArray pipe = QFile::encodeName(SceneFileName(f.video, "2", "5"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    f.SetRows({Scene("1", "5"), Scene("2", "5")});
    std::vector<pid_t> children;  // not yet waited for: a failed check leaves none held
    const auto endChildren = qScopeGuard([&] {
        for (const pid_t child : children) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    });
    const auto startHeldExport = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                WriteSceneDatabase(f.video, f.grid);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        if (child > 0) children.push_back(child);
        return child;
    };
    const auto waitFor = [&](pid_t child) {
        int status = 0;
        const bool reaped = ::waitpid(child, &status, 0) == child;
        if (reaped) children.erase(std::find(children.begin(), children.end(), child));
        return reaped ? status : -1;
    };
    const auto filesOf = [&](pid_t pid) {
        return f.Leftovers().filter(QRegularExpression(QStringLiteral("^\\.фильм\\.avi\\.db\\.[0-9a-f]+-%1-").arg(pid)));
    };
    const pid_t killed = startHeldExport();
    ASSERT_GT(killed, 0);
    const pid_t running = startHeldExport();
    ASSERT_GT(running, 0);
    // The database keeps its journal in memory: its hidden file is all an export has beside it.
    const auto heldWithItsFile = [&](pid_t pid) { return filesOf(pid).size() == 1; };
    // Held for good once it reads the pipe: its first row is in, its file there until the end.
    const auto readsThePipe = [&](pid_t pid) {
        const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString &fd : QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot))
            if (QFile::symLinkTarget(folder + "/" + fd) == QFile::decodeName(pipe)) return true;
        return false;
    };
    int writer = -1;  // open while the exports read: they wait for its bytes
    const auto closeWriter = qScopeGuard([&] {
        if (writer >= 0) ::close(writer);
    });
    ASSERT_TRUE(test::WaitFor(
        [&] {
            if (writer < 0) writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return writer >= 0 && readsThePipe(killed) && readsThePipe(running) && heldWithItsFile(killed) &&
                   heldWithItsFile(running);
        },
        120s))
        << f.Leftovers().join(", ").toStdString();
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    ASSERT_NE(waitFor(killed), -1);
    ASSERT_TRUE(heldWithItsFile(killed)) << "a killed export removes nothing itself";

    TStringGrid firstOnly;
    firstOnly.SetColCount(13);
    firstOnly.SetRowCount(2);
    for (int c = 0; c < 13; ++c) firstOnly.SetCell(c, 1, Scene("1", "5").value(c));
    ASSERT_EQ(WriteSceneDatabase(f.video, firstOnly), SceneDatabaseResult::Written);
    EXPECT_TRUE(filesOf(killed).isEmpty()) << f.Leftovers().join(", ").toStdString();
    EXPECT_TRUE(heldWithItsFile(running)) << f.Leftovers().join(", ").toStdString();
    EXPECT_EQ(ReadRows(SceneDatabaseName(f.video)).size(), 1u);

    // The running export goes on: its GIF arrives, and its database replaces this one.
    ASSERT_EQ(::write(writer, "GIF89a two", 10), 10);
    ::close(writer);
    writer = -1;
    const int status = waitFor(running);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const std::vector<Row> rows = ReadRows(SceneDatabaseName(f.video));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].image, one);
    EXPECT_EQ(rows[1].image, QByteArray("GIF89a two"));
    EXPECT_TRUE(f.Leftovers().isEmpty()) << f.Leftovers().join(", ").toStdString();
}

// Earlier versions named their temporary database ".<video>.db.<random>.part", with its journal
// beside it, and no process in the name: the next export removes such files once no process has
// them open, keeps those an export of such a version still writes, and nothing else of the kind.
TEST(SceneDatabase, NextExportRemovesAnEarlierVersionsLeftoversThatNoProcessHasOpen) {
    using namespace std::chrono_literals;
    Fixture f("db-earlier");
    f.Gif("1", "5", "GIF89a one");
    f.SetRows({Scene("1", "5")});
    const QString stem = f.dir + "/.фильм.avi.db.";
    const QStringList gone = {stem + "0123456789abcdef.part", stem + "0123456789abcdef.part-journal"};
    const QStringList held = {stem + "fedcba9876543210.part", stem + "fedcba9876543210.part-journal"};
    const QStringList notOurs = {stem + "backup.part", stem + "0123456789abcdef.part.old",
                                 stem + "0123456789abcdef.part-wal", f.dir + "/.фильм.avi.0123456789abcdef.part"};
    for (const QString &path : notOurs) test::WriteBytes(path, "the user's own");

    // Each pair is made by a process of its own, as an export of the earlier version made it;
    // one ends, the other keeps its files open until it is killed.
    const auto writeAndStay = [](const QStringList &paths, bool stay) {
        const QByteArray a = QFile::encodeName(paths[0]), b = QFile::encodeName(paths[1]);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::open(a.constData(), O_RDWR | O_CREAT, 0644) < 0 || ::open(b.constData(), O_RDWR | O_CREAT, 0644) < 0)
                ::_exit(1);
            if (stay)
                for (;;) ::pause();
            ::_exit(0);
        }
        return child;
    };
    const pid_t ended = writeAndStay(gone, false);
    ASSERT_GT(ended, 0);
    int status = -1;
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const pid_t writing = writeAndStay(held, true);
    ASSERT_GT(writing, 0);
    const auto endWriting = qScopeGuard([&] {
        ::kill(writing, SIGKILL);
        ::waitpid(writing, nullptr, 0);
    });
    ASSERT_TRUE(test::WaitFor([&] { return QFile::exists(held[0]) && QFile::exists(held[1]); }, 60s));

    ASSERT_EQ(WriteSceneDatabase(f.video, f.grid), SceneDatabaseResult::Written);
    for (const QString &path : gone) EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (const QString &path : held + notOurs) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_EQ(ReadRows(SceneDatabaseName(f.video)).size(), 1u);
}
