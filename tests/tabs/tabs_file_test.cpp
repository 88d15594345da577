// Reading and writing the tabs file, well-formed and malformed.
#include <gtest/gtest.h>

#include <QLocale>

#include "platform/files/FileNames.h"
#include "platform/text/FloatText.h"
#include "tabs/TabsFile.h"
#include "tests/support/test_videos.h"

using namespace flipdeck;

namespace {
QStringList lines(const char *text) { return QString::fromUtf8(text).split('\n'); }

class TabsFileTest : public ::testing::Test {
protected:
    void SetUp() override { SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia)); }
    void TearDown() override { SetUserLocale(QLocale::system()); }
};
}  // namespace

TEST_F(TabsFileTest, ReadsTheExampleFile) {
    const TabsData d = ReadTabsLines(lines("2\n1\nБез разделения\t0\nБоевики\t0\nБоевики\tD:\\films\\a.mkv\t1234\t10\t50"));
    EXPECT_EQ(d.groups, (QStringList{"Без разделения", "Боевики"}));
    EXPECT_EQ(d.currents, (QList<int>{0, 0}));
    EXPECT_EQ(d.selected, 1);
    ASSERT_EQ(d.records.size(), 1);
    const MovieRecord &r = d.records[0];
    EXPECT_EQ(r[0], "Боевики");
    EXPECT_EQ(r[1], "D:\\films\\a.mkv");
    EXPECT_EQ(r[4], "");
    EXPECT_EQ(r[5], "1234");
    EXPECT_EQ(r[6], "10");
    EXPECT_EQ(r[7], "50");
}

TEST_F(TabsFileTest, GroupsComeBackSortedByLocaleWithoutCase) {
    const TabsData d = ReadTabsLines(lines("5\n0\nтриллеры\t2\nБоевики\t1\nБез разделения\t3\nаниме\t0\nZeta\t4\nтриллеры\t/t.mkv"));
    EXPECT_EQ(d.groups, (QStringList{"Без разделения", "аниме", "Боевики", "триллеры", "Zeta"}));
    EXPECT_EQ(d.currents, (QList<int>{3, 0, 1, 2, 4})) << "the ungrouped line sets tab 0's index and adds no tab";
    EXPECT_EQ(d.groups[d.selected], "триллеры") << "the saved selection follows its name, not its place";
}

TEST_F(TabsFileTest, SelectionRules) {
    const struct {
        const char *text;
        QString selected;
    } cases[] = {
        {"2\nx\nB\t0\nA\t0", "B"},                  // not a number: the first group line
        {"2\n-4\nB\t0\nA\t0", "B"},                 // negative: the first
        {"2\n9\nB\t0\nA\t0", "A"},                  // too large: the last
        {"2\n0\nБез разделения\t0\nA\t0", "Без разделения"},
        {"0\n0\nA\t/m\t1\t10\t50", "Без разделения"}, // no group lines at all
    };
    for (const auto &c : cases) {
        const TabsData d = ReadTabsLines(lines(c.text));
        EXPECT_EQ(d.groups.value(d.selected), c.selected) << c.text;
    }
}

TEST_F(TabsFileTest, MalformedFilesNeverFail) {
    const struct {
        const char *text;
        int groups;   // tabs, the ungrouped one included
        int records;
    } cases[] = {
        {"", 1, 0},
        {"7", 1, 0},
        {"7\n0", 1, 0},
        {"7\n0\nA\t0\nB\t0", 3, 0},                         // announces more than it holds
        {"9\n0\nA\t0\nA\t/m\t1\t10\t50\nA\t/n", 2, 2},      // ... and the movies stay movies
        {"many\n0\nA\t0\nB\t1\nA\t/m\t1\t10\t50", 3, 1},    // line 0 not a number
        {"-3\n0\nA\t0\nA\t/m\t1\t10\t50\nA\t/n", 2, 2},     // negative count
        {"0\n0\nA\t/m\t1\t10\t50", 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const TabsData d = ReadTabsLines(lines(c.text));
        EXPECT_EQ(d.groups.size(), c.groups);
        EXPECT_EQ(d.currents.size(), d.groups.size());
        EXPECT_EQ(d.records.size(), c.records);
        EXPECT_GE(d.selected, 0);
        EXPECT_LT(d.selected, d.groups.size());
    }
    // A short movie line gives empty values, which playback reads with its defaults.
    const TabsData d = ReadTabsLines(lines("1\n0\nA\t0\nA\t/m"));
    ASSERT_EQ(d.records.size(), 1);
    EXPECT_EQ(d.records[0][1], "/m");
    EXPECT_EQ(d.records[0][5], "");
    EXPECT_EQ(d.records[0][7], "");
}

TEST_F(TabsFileTest, NoMoreThanAThousandGroupTabs) {
    QStringList l{"1200", "1199"};
    for (int i = 0; i < 1200; ++i) l << QStringLiteral("g%1\t0").arg(i, 4, 10, QChar('0'));
    l << "g1199\t/kept.mkv\t5\t10\t50";
    const TabsData d = ReadTabsLines(l);
    EXPECT_EQ(d.groups.size(), kMaxGroupTabs);
    EXPECT_EQ(d.groups.last(), "g0998");
    EXPECT_EQ(d.selected, 0) << "a left-out selection falls back to tab 0";
    ASSERT_EQ(d.records.size(), 1) << "movies of a left-out group stay in the table";
    EXPECT_EQ(WriteTabsLines(d).last(), "g1199\t/kept.mkv\t5\t10\t50");
}

TEST_F(TabsFileTest, WritesWhatItReadsAndKeepsTextsUnchanged) {
    TabsData d;
    d.groups = {"Без разделения", "Триллеры", "Боевики"};
    d.currents = {0, 2, 1};
    d.selected = 2;
    MovieRecord r;
    r[0] = "Боевики";
    r[1] = "/v/a.mkv";
    r[4] = "5400";  // the duration is not stored
    r[5] = "1234";
    r[6] = "fast";  // not a number: written as it stands
    r[7] = "50";
    d.records = {r};
    const QStringList written = WriteTabsLines(d);
    EXPECT_EQ(written, (QStringList{"3", "2", "Без разделения\t0", "Триллеры\t2", "Боевики\t1",
                                    "Боевики\t/v/a.mkv\t1234\tfast\t50"}));

    const TabsData back = ReadTabsLines(written);
    EXPECT_EQ(back.groups, (QStringList{"Без разделения", "Боевики", "Триллеры"}));
    EXPECT_EQ(back.currents, (QList<int>{0, 1, 2}));
    EXPECT_EQ(back.groups[back.selected], "Боевики");
    EXPECT_EQ(back.records[0][6], "fast");
}

TEST_F(TabsFileTest, FileNameUsesTheSafeInstanceName) {
    EXPECT_EQ(TabsFileName("/opt/fd", "default"), "/opt/fd/Flipdeck.default.tabs");
    EXPECT_EQ(TabsFileName("/opt/fd", "../x:y"), "/opt/fd/Flipdeck...%002Fx%003Ay.tabs");
}

// A path whose bytes are not UTF-8 is written in a form the file's UTF-8 can hold and read back
// as those bytes; a valid path, one with a real U+FFFD included, is written as it always was.
TEST_F(TabsFileTest, APathThatIsNotUtf8ReadsBackAsItsBytes) {
    TabsData d;
    d.groups = {"Без разделения"};
    d.currents = {0};
    const QByteArray latin1 = "/v/film\xe9 100%.mp4";
    const QString replacement = QStringLiteral("/v/film\uFFFD 100%.mp4");
    for (const QString &path : {FileNameFromBytes(latin1), replacement}) {
        MovieRecord r;
        r[0] = "Без разделения";
        r[1] = path;
        r[5] = "7";
        r[6] = "10";
        r[7] = "50";
        d.records << r;
    }
    const QStringList written = WriteTabsLines(d);
    EXPECT_EQ(written.mid(3), (QStringList{"Без разделения\t" + replacement + "\t7\t10\t50\t/v/film%E9 100%25.mp4",
                                           "Без разделения\t" + replacement + "\t7\t10\t50"}));
    for (const QString &line : written) EXPECT_EQ(QString::fromUtf8(line.toUtf8()), line) << "plain text";

    const TabsData back = ReadTabsLines(written);
    ASSERT_EQ(back.records.size(), 2);
    EXPECT_EQ(FileNameBytes(back.records[0][1]), latin1);
    EXPECT_EQ(back.records[1][1], replacement);
    EXPECT_EQ(back.records[0][5], "7");
    EXPECT_EQ(WriteTabsLines(back), written);

    // A sixth field that does not decode leaves the shown path.
    EXPECT_EQ(ReadTabsLines(lines("0\n0\ng\t/v/a\uFFFD\t1\t10\t50\t/v/a%E")).records.value(0)[1], QStringLiteral("/v/a\uFFFD"));
}
