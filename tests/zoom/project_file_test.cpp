/*
 * Tests the reading and writing of project files: eight heading lines (header, source video,
 * result file, a blank line, codec, NORMAL, result width and height), then one tab-separated line
 * per key point, with an effect code in place of the effect name. The fixture switches the
 * process-wide user locale to Russian, where the decimal separator is a comma, and restores it in
 * TearDown, since one test switches it again. `project` builds heading lines that `CheckProject`
 * accepts. `row` fills the table that `ProjectLines` writes and `ReadProjectPoints` replaces.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "platform/text/Exceptions.h"
#include "platform/text/FloatText.h"
#include "platform/ui/TStringGrid.h"
#include "tests/support/test_videos.h"
#include "zoom/rules/Effects.h"
#include "zoom/Globals.h"
#include "zoom/KeyPointTable.h"
#include "zoom/ProjectFile.h"

namespace lensfold {
namespace {

class ProjectFile : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = UserLocale();
        SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
        table.SetColCount(KeyPointColumns);
        ClearTable(table);
        // These values show up in the saved bytes of the empty-table test; NORMAL 1.5 is written
        // as "1,5" under the Russian locale.
        SourceFile = "/v/in.mp4", ResultFile = "Result.avi", FFMPEG = "", FOUR_CC = "X264";
        NORMAL = 1.5, RESULT_WIDTH = 640, RESULT_HEIGHT = 360;
    }
    void TearDown() override { SetUserLocale(saved_); }
    // Grows the table only when row r is past its end, and fills cells from column 0; columns past
    // cells.size() keep what they held.
    void row(int r, const QStringList &cells) {
        if (table.RowCount() <= r) table.SetRowCount(r + 1);
        for (int c = 0; c < cells.size(); ++c) table.SetCell(c, r, cells[c]);
    }
    // A project whose video exists, followed by the given key-point lines.
    TStringList project(const QStringList &points, const char *normal = "2,5") {
        TStringList l;
        for (const QString &s : QStringList{ProjectHeader(), video_, "r.avi", "", "DIVX", normal, "1024", "576"})
            l.Add(s);
        for (const QString &p : points) l.Add(p);
        return l;
    }
    TStringGrid table;
    QString video_ = test::Video({.seconds = 1, .audioCodec = ""});

private:
    QLocale saved_;
};

// A UTF-8 BOM, CRLF line ends, and one key-point line of five tabs (six empty cells) for the empty
// table; reading it back gives the heading row plus one blank row.
TEST_F(ProjectFile, EmptyTableWritesNineLines) {
    const QString path = test::ScratchDir("lfq-empty") + "/p.lfq";
    ProjectLines(table).SaveToFile(path);
    EXPECT_EQ(test::ReadBytes(path),
              QByteArray("\xEF\xBB\xBFLensfold Project File (Version 1.0)\r\n/v/in.mp4\r\nResult.avi\r\n\r\nX264\r\n"
                         "1,5\r\n640\r\n360\r\n\t\t\t\t\t\r\n"));
    TStringList back;
    back.LoadFromFile(path);
    ReadProjectPoints(back, table);
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.Cell(0, 1), "");
}

// Codes run Linear 0, Slow 1, Normal 2, Fast 3. The unknown "?" in row 1 is written empty, and the
// empty effect in row 4 repeats row 3's code 1. There are 14 lines: 8 heading lines plus 6 rows.
TEST_F(ProjectFile, EffectCodesRepeatPastUnknownNames) {
    row(1, {"0:00:01", "25", "100", "50", "50", "?"});
    row(2, {"0:00:12", "300", "60", "25", "70", EffectNormal()});
    row(3, {"0:00:13", "330", "40", "20", "20", EffectSlow()});
    row(4, {"0:00:14", "350", "40", "20", "20", ""});
    row(5, {"0:00:15", "375", "40", "20", "20", EffectFast()});
    row(6, {"0:00:16", "400", "90", "50", "50", EffectLinear()});
    const TStringList l = ProjectLines(table);
    ASSERT_EQ(l.Count(), 14);
    EXPECT_EQ(l[8], "0:00:01\t25\t100\t50\t50\t");
    EXPECT_EQ(l[9], "0:00:12\t300\t60\t25\t70\t2");
    EXPECT_EQ(l[10].section('\t', 5), "1");
    EXPECT_EQ(l[11].section('\t', 5), "1");
    EXPECT_EQ(l[12].section('\t', 5), "3");
    EXPECT_EQ(l[13].section('\t', 5), "0");
}

// ".lfq" is added unless the name already ends in it, in any case; a ".lfq" folder in the path or
// another extension does not count.
TEST_F(ProjectFile, SaveNameGetsTheExtensionOnce) {
    const struct { const char *chosen, *saved; } cases[] = {
        {"Проект.LFQ", "Проект.LFQ"}, {"Проект", "Проект.lfq"}, {"Проект.txt", "Проект.txt.lfq"},
        {"/a.lfq/Проект", "/a.lfq/Проект.lfq"}, {"p.lfq", "p.lfq"},
    };
    for (const auto &c : cases) EXPECT_EQ(ProjectFileName(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.saved));
}

TEST_F(ProjectFile, ChecksHeaderLengthAndVideo) {
    EXPECT_EQ(CheckProject(project({})), ProjectProblem::None);
    TStringList spaced = project({});
    spaced[0] += " ";
    EXPECT_EQ(CheckProject(spaced), ProjectProblem::BadFormat);
    TStringList lower = project({});
    lower[0] = lower[0].toLower();
    EXPECT_EQ(CheckProject(lower), ProjectProblem::BadFormat);
    TStringList shortFile = project({});
    // Deleting the last line leaves seven lines, which is too short.
    shortFile.Delete(7);
    EXPECT_EQ(CheckProject(shortFile), ProjectProblem::BadFormat);
    EXPECT_EQ(CheckProject(TStringList()), ProjectProblem::BadFormat);
    TStringList gone = project({});
    gone[1] = video_ + ".gone";
    EXPECT_EQ(CheckProject(gone), ProjectProblem::VideoMissing);
    gone[1] = QFileInfo(video_).path();  // a folder is no video
    EXPECT_EQ(CheckProject(gone), ProjectProblem::VideoMissing);
}

TEST_F(ProjectFile, SettingsFromTheHeadingLines) {
    ReadProjectSettings(project({}));
    EXPECT_DOUBLE_EQ(NORMAL, 2.5);
    EXPECT_EQ(RESULT_WIDTH, 1024);
    EXPECT_EQ(RESULT_HEIGHT, 576);

    TStringList odd = project({});
    odd[6] = "wide", odd[7] = "50";
    ReadProjectSettings(odd);
    EXPECT_EQ(RESULT_WIDTH, 1920);
    EXPECT_EQ(RESULT_HEIGHT, 50);  // no clamp when reading
    odd[7] = "";
    ReadProjectSettings(odd);
    EXPECT_EQ(RESULT_HEIGHT, 1080);

    // 1,5 where the separator is a dot is refused, and nothing after it is read.
    SetUserLocale(QLocale::c());
    RESULT_WIDTH = 7;
    // NORMAL is parsed before the sizes, so the throw leaves RESULT_WIDTH at 7 and NORMAL at the
    // 2.5 of the earlier read.
    EXPECT_THROW(ReadProjectSettings(project({}, "1,5")), EConvertError);
    EXPECT_DOUBLE_EQ(NORMAL, 2.5);
    EXPECT_EQ(RESULT_WIDTH, 7);
}

TEST_F(ProjectFile, KeyPointLines) {
    // These old rows must be gone after the read; the six lines below give RowCount 7.
    row(1, {"old", "1", "1", "1", "1", EffectSlow()});  // what the table held before
    row(2, {"old", "2", "2", "2", "2", EffectSlow()});
    row(3, {"old", "3", "3", "3", "3", EffectSlow()});
    ReadProjectPoints(project({"0:00:01\t25\t60\t40\t30\t0", "0:00:02\t50\t70\t41\t31\t1", "0:00:03\t75\t80\t42\t32\t2",
                               "0:00:04\t100\t90\t43\t33\t3", "0:00:05\t125\t95\t44\t34\t7", "0:00:06\t150\t50"}),
                      table);
    ASSERT_EQ(table.RowCount(), 7);
    EXPECT_EQ(table.Cell(0, 1), "0:00:01");
    EXPECT_EQ(table.Cell(4, 4), "33");
    // Code 7 and a missing code both leave the effect cell empty.
    const QStringList effects{EffectLinear(), EffectSlow(), EffectNormal(), EffectFast(), "", ""};
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(table.Cell(ColEffect, r), effects[r - 1]) << r;
    EXPECT_EQ(table.Cell(ColScale, 5), "95");  // code 7 still fills columns 0 to 4
    EXPECT_EQ(table.Cell(ColScale, 6), "50");
    EXPECT_EQ(table.Cell(ColX, 6), "");
    EXPECT_EQ(table.Cell(ColY, 6), "");

    // Only the eight heading lines: the table is reset to one blank row.
    ReadProjectPoints(project({}), table);  // eight lines: the empty table
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.Cell(0, 1), "");
}

}  // namespace
}  // namespace lensfold
