// The scene dialog and the scene table driven as the user drives them: marking on a playing
// video, the type lists, adding and editing rows, the table's commands, the map buttons, and
// saving and opening the scene document through the windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <random>

#include "platform/media/DirectShow.h"
#include "platform/shell/Shell.h"
#include "platform/text/Exceptions.h"
#include "platform/text/FloatText.h"
#include "platform/ui/Application.h"
#include "platform/ui/Styles.h"
#include "platform/ui/TOpenDialog.h"
#include "platform/ui/TStringGrid.h"
#include "scenes/DecimalSeconds.h"
#include "scenes/Globals.h"
#include "scenes/MainWindow.h"
#include "scenes/ProgramWindows.h"
#include "scenes/SceneDialog.h"
#include "scenes/SceneTable.h"
#include "tests/support/test_videos.h"

using namespace episodra;

namespace {

// A playing video reduced to what the scene windows use: its position, seeks and pause.
class FakeSeeking : public IMediaSeeking {
public:
    // The value GetCurrentPosition and GetPositions report; a test sets it to stand for the
    // playing position, at 10^7 units a second (123456000 is 12.3456 s).
    LONGLONG position = 0;
    // Target of the latest SetPositions; -1 until one is made.
    LONGLONG lastTarget = -1;
    // Recorded so DoubleClickSeeksToTheStart can check an absolute seek that leaves the stop
    // position alone.
    DWORD lastFlags = 0, lastStopFlags = 0;
    // Counts SetPositions calls: F5 should add one, and a double click with no video open should
    // add none.
    int seeks = 0;
    // Every interface query is refused and the counts stay at 1, so the fake is never released by
    // the code under test; it lives as a fixture member.
    HRESULT QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetCurrentPosition(LONGLONG *current) override { *current = position; return S_OK; }
    // Fixed at 36000 x 10^7 units, that is 3600 seconds.
    HRESULT GetDuration(LONGLONG *d) override { *d = 36000LL * 10000000; return S_OK; }
    HRESULT GetStopPosition(LONGLONG *s) override { *s = 0; return S_OK; }
    HRESULT GetPositions(LONGLONG *c, LONGLONG *s) override { *c = position; *s = 0; return S_OK; }
    // Only records the call: position does not change, so a seek leaves GetCurrentPosition where
    // the test put it.
    HRESULT SetPositions(LONGLONG *current, DWORD flags, LONGLONG *, DWORD stopFlags) override {
        lastTarget = *current;
        lastFlags = flags;
        lastStopFlags = stopFlags;
        ++seeks;
        return S_OK;
    }
    HRESULT SetRate(double) override { return S_OK; }
    HRESULT GetRate(double *r) override { *r = 1; return S_OK; }
};

class FakeControl : public IMediaControl {
public:
    // Tests compare it before and after a command: Конец adds one, Начало none.
    int pauses = 0;
    HRESULT QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Run() override { return S_OK; }
    HRESULT Pause() override { ++pauses; return S_OK; }
    HRESULT Stop() override { return S_OK; }
    // Always reports running, whatever Pause has been called.
    HRESULT GetState(long, OAFilterState *s) override { *s = State_Running; return S_OK; }
};

// UTF-8 with a mark; CR LF, LF and CR line ends mixed.
const QByteArray kTypeList =
    "\xEF\xBB\xBF"
    "Диалог\r\n\tСпор\r\n\t\tСсора\r\n\t\t\tС дракой\r\n\tБеседа\n\t\tДеловая\r"
    "\tАнекдот\r\n\r\n\tПосле пустой\r\n"
    "действие\r\n\tПогоня\r\n\t\tПешая\r\n"
    "Диалог\r\n\tДругой\r\n"
    "Финал\r\n\tСпор\r\n\t\tЧужая ссора\r\n"
    "Архив\r\n";

class SceneWindows : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::ScratchDir(QStringLiteral("scene_windows"));
        // The type list has to be in place before CreateWindows: building the scene dialog without
        // one throws, as MissingTypeListStopsTheDialog shows.
        test::WriteBytes(dir_ + QStringLiteral("/Episodra.txt"), kTypeList);
        ASSERT_TRUE(test::PlaceStillpump(dir_));
        TApplication::SetProgramDirectory(dir_);
        CreateWindows();
        // Stopping both timers keeps their handlers from running between the steps a test takes.
        Form1->Timer1->stop();
        Form1->Timer2->stop();
        video_ = dir_ + QStringLiteral("/фильм.mp4");
        // The scene document's name comes from this file name plus ".scenes", as
        // SaveAndOpenThroughTheTable shows.
        Form1->OpenDialog1->FileName = video_;
        g_pSeek = &seek_;
        pControl = &control_;
        OPENED = true;
        PAUSED = false;
        // Messages and beeps raised while the windows were built are drained here, so each test
        // counts only its own.
        test::TakeMessages();
        test::TakeBeeps();
    }
    void TearDown() override {
        // The globals are reset before the windows go, so no pointer to the fixture's fakes is
        // left behind once the fixture is destroyed.
        OPENED = false;
        PAUSED = false;
        g_pSeek = nullptr;
        pControl = nullptr;
        DestroyWindows();
        TApplication::SetProgramDirectory({});
        // The style is put back so the next test starts under the same one.
        TStyleManager::TrySetStyle(QStringLiteral("Windows"));
    }

    TStringGrid *grid() const { return Form3->StringGrid1; }
    // Reads all 13 columns: 0 is the row number, 1 the start, 2 the length, 3 to 5 the three type
    // levels, then title, characters, place, time, comment, latitude and longitude, as the header
    // in AddModeFillsRowOneThenAppends lists.
    QStringList row(int r) const {
        QStringList cells;
        for (int c = 0; c < 13; ++c) cells << grid()->Cell(c, r);
        return cells;
    }
    void setRow(int r, const QStringList &cells) {
        // Columns not given are blanked, so nothing from earlier content is left in the row.
        for (int c = 0; c < 13; ++c) grid()->SetCell(c, r, c < cells.size() ? cells[c] : QString());
    }
    // Body rows of the table, each given by its columns 1 to 12; numbered from 1.
    void setTable(const std::vector<QStringList> &rows) {
        // One more row than the body for the header row 0: three body rows give a RowCount of 4.
        grid()->SetRowCount(static_cast<int>(rows.size()) + 1);
        // Column 0 gets the row number r, the same numbering the table writes itself, so rows set
        // here compare equal to rows the table produces.
        for (int r = 1; r <= static_cast<int>(rows.size()); ++r)
            setRow(r, QStringList{QString::number(r)} + rows[r - 1]);
    }
    // The start column (1) of every body row, in table order; the sort and delete tests compare
    // it.
    QStringList starts() const {
        QStringList s;
        for (int r = 1; r < grid()->RowCount(); ++r) s << grid()->Cell(1, r);
        return s;
    }
    static QStringList items(const QListWidget *list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        return texts;
    }
    // Returns false when no item has exactly this text, so ASSERT_TRUE(select(...)) stops a test
    // whose list lacks the item.
    static bool select(QListWidget *list, const QString &text) {
        // As the user does: a click on the item.
        const auto found = list->findItems(text, Qt::MatchExactly);
        if (found.isEmpty()) return false;
        // Making the item current runs the dialog's reaction to a changed current item, which
        // refills the lists below it.
        list->setCurrentItem(found.first());
        return true;
    }
    void clickCell(int col, int r, bool twice = false) {
        // The table is shown first so its cells have a laid-out geometry for the mouse events.
        Form3->show();
        // The widget's rows start one below the table's: table row 1 is widget row 0, since row 0
        // of the table is the header.
        const QRect cell = grid()->visualItemRect(grid()->item(r - 1, col));
        if (twice)
            QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        else
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }

    QString dir_, video_;
    FakeSeeking seek_;
    FakeControl control_;
};

// Начало under a comma locale: the position is written with a dot, truncated to hundredths, and
// every other box, the lower type lists and the button caption go back to adding a new scene.
TEST_F(SceneWindows, StartMarksThePositionWithADotAndResetsTheDialog) {
    const QLocale saved = UserLocale();
    // The locale is restored right after the click, before the checks, so a failing check does not
    // leave it changed for the following tests.
    SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
    for (QLineEdit *e : {Form2->Edit2, Form2->Edit3, Form2->Edit7, Form2->Edit8, Form2->Edit9}) e->setText("x");
    ASSERT_TRUE(select(Form2->ListBox1, QStringLiteral("действие")));
    ASSERT_TRUE(select(Form2->ListBox2, QStringLiteral("Погоня")));
    ASSERT_EQ(Form2->ListBox3->count(), 1);
    // Put into the save-changes caption so the test can see Начало return it to "Добавить сцену".
    Form2->BitBtn1->setText(QString::fromUtf16(kSaveChangesCaption));

    seek_.position = 123456000;  // 12.3456 s
    Form1->BitBtn10->click();
    SetUserLocale(saved);

    EXPECT_EQ(Form2->Edit1->text(), QStringLiteral("12.34"));
    for (QLineEdit *e : {Form2->Edit2, Form2->Edit3, Form2->Edit4, Form2->Edit5, Form2->Edit6, Form2->Edit7,
                         Form2->Edit8, Form2->Edit9})
        EXPECT_TRUE(e->text().isEmpty());
    // The global pos keeps the raw position, not the truncated text.
    EXPECT_EQ(pos, 123456000);
    EXPECT_TRUE(Form2->ListBox1->selectedItems().isEmpty());
    EXPECT_EQ(Form2->ListBox2->count(), 0);
    EXPECT_EQ(Form2->ListBox3->count(), 1);  // kept until a type is chosen
    EXPECT_EQ(Form2->BitBtn1->text(), QStringLiteral("Добавить сцену"));
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(control_.pauses, 0);
}

TEST_F(SceneWindows, EndPausesAndWritesTheTruncatedLength) {
    const struct {
        const char *start;
        LONGLONG end;
        const char *length;  // nullptr: a beep and nothing shown
    } cases[] = {
        {"1.09", 20900000, "0.99"},  // no rounding to 1
        {"", 123456000, "12.34"},    // empty start: the position itself
        {"5", 50000000, "0"},
        {"7.25 сек", 100000000, "2.75"},
        {"2.5", 10000000, nullptr},  // end before start
    };
    // Each case hides the dialog and clears PAUSED first, so visibility and the pause count
    // reflect this case alone.
    for (const auto &c : cases) {
        Form2->hide();
        PAUSED = false;
        const int pausesBefore = control_.pauses;
        Form2->Edit1->setText(QString::fromUtf8(c.start));
        Form2->Edit2->setText(QStringLiteral("прежняя"));
        seek_.position = c.end;
        Form1->BitBtn11->click();
        // The pause comes before the length is checked: even an end before the start pauses the
        // video.
        EXPECT_EQ(control_.pauses, pausesBefore + 1) << c.start;
        EXPECT_TRUE(PAUSED);
        if (c.length) {
            // End at 20900000 is 2.09 s; with start 1.09 the text is "0.99", truncated rather than
            // rounded up to 1. With "7.25 сек" only the leading number counts: 10 - 7.25 gives
            // "2.75".
            EXPECT_EQ(Form2->Edit2->text(), QString::fromUtf8(c.length)) << c.start;
            EXPECT_TRUE(Form2->isVisible()) << c.start;
            EXPECT_EQ(test::TakeBeeps(), 0) << c.start;
        } else {
            // A rejected end leaves the old length text, keeps the dialog hidden and beeps once.
            EXPECT_EQ(Form2->Edit2->text(), QStringLiteral("прежняя"));
            EXPECT_FALSE(Form2->isVisible());
            EXPECT_EQ(test::TakeBeeps(), 1);
        }
    }
}

// An edit box on a desktop whose key scheme makes Ctrl+E "end of line" claims that key before
// any shortcut sees it; the offscreen test platform has no such scheme, so this one stands in.
class ClaimsCtrlE : public QObject {
protected:
    // Accepting a ShortcutOverride tells Qt the widget wants the key itself, which would keep a
    // shortcut from firing; returning true stops the event here. The test then checks Ctrl+E still
    // reaches Конец.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::ShortcutOverride ||
            static_cast<QKeyEvent *>(event)->keyCombination() != QKeyCombination(Qt::ControlModifier, Qt::Key_E))
            return false;
        event->accept();
        return true;
    }
};

// The dialog is in front while the user marks: the main menu's keys must still reach their
// commands, even from an edit box that has keys of its own.
TEST_F(SceneWindows, MenuKeysWorkWhileTheSceneDialogIsInFront) {
    Form1->show();
    Form2->ShowDialog();
    // Keys are only sent once the dialog is the active window, so they go to its edit box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form2));
    ClaimsCtrlE claim;
    Form2->Edit3->installEventFilter(&claim);
    Form2->Edit3->setFocus();
    Form2->Edit3->setText(QStringLiteral("название"));
    // The cursor sits inside the text so the later check can tell the box did not act on Ctrl+E by
    // moving it.
    Form2->Edit3->setCursorPosition(2);

    seek_.position = 125000000;
    // Ctrl+B runs Начало: the start reads 12.5 for the position 125000000.
    QTest::keyClick(Form2->Edit3, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Form2->Edit1->text(), QStringLiteral("12.5"));
    EXPECT_TRUE(Form2->Edit3->text().isEmpty()) << "Начало clears the description";

    seek_.position = 200000000;
    Form2->Edit3->setText(QStringLiteral("название"));
    Form2->Edit3->setCursorPosition(2);
    // Ctrl+E runs Конец: one pause and a length of 20 - 12.5 = 7.5.
    QTest::keyClick(Form2->Edit3, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(control_.pauses, 1);
    EXPECT_EQ(Form2->Edit2->text(), QStringLiteral("7.5"));
    EXPECT_EQ(Form2->Edit3->cursorPosition(), 2) << "the edit box did not take the key";

    QTest::keyClick(Form2->Edit3, Qt::Key_F5);
    EXPECT_EQ(seek_.seeks, 1);
    // The letter goes in at the cursor, after the first two letters.
    QTest::keyClick(Form2->Edit3, Qt::Key_A);
    EXPECT_EQ(Form2->Edit3->text(), QStringLiteral("наaзвание")) << "plain typing still goes to the box";
}

TEST_F(SceneWindows, WithoutAVideoMarkingAndAddingDoNothing) {
    // With no video open neither mark button changes the start box, shows the dialog or pauses,
    // and adding with a type chosen leaves the table empty without any message, unlike the
    // "Выберите тип сцены!" message given when a video is open.
    OPENED = false;
    Form2->Edit1->setText(QStringLiteral("3"));
    seek_.position = 50000000;
    Form1->BitBtn10->click();
    Form1->BitBtn11->click();
    EXPECT_EQ(Form2->Edit1->text(), QStringLiteral("3"));
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(control_.pauses, 0);
    ASSERT_TRUE(select(Form2->ListBox1, QStringLiteral("Архив")));
    Form2->BitBtn1->click();
    EXPECT_TRUE(Form3->IsEmptyTable());
    EXPECT_TRUE(test::TakeMessages().isEmpty());
}

TEST_F(SceneWindows, TypeListsFollowTheOutline) {
    // Sorted, repeated type lines listed twice; subtype and third-level lines never as types.
    EXPECT_EQ(items(Form2->ListBox1), (QStringList{"Архив", "действие", "Диалог", "Диалог", "Финал"}));
    // Row 3 is the second "Диалог"; its subtypes still come from the first "Диалог" block.
    // "Анекдот" follows a line ended by a lone CR, so CR counts as a line end, and "После пустой"
    // is left out because the empty line ended the block.
    Form2->ListBox1->setCurrentRow(3);  // the second "Диалог": the first block's subtypes
    EXPECT_EQ(items(Form2->ListBox2), (QStringList{"Анекдот", "Беседа", "Спор"}));
    ASSERT_TRUE(select(Form2->ListBox2, QStringLiteral("Спор")));
    // Only two TABs are taken off a third-level line, so the line with three keeps one, and it
    // sorts before "Ссора".
    EXPECT_EQ(items(Form2->ListBox3), (QStringList{"\tС дракой", "Ссора"}));
    // Under another type the same subtype shows the third level of its first occurrence.
    ASSERT_TRUE(select(Form2->ListBox1, QStringLiteral("Финал")));
    // A new type empties the third level until a subtype is chosen.
    EXPECT_EQ(Form2->ListBox3->count(), 0);
    ASSERT_TRUE(select(Form2->ListBox2, QStringLiteral("Спор")));
    EXPECT_EQ(items(Form2->ListBox3), (QStringList{"\tС дракой", "Ссора"}));
    ASSERT_TRUE(select(Form2->ListBox1, QStringLiteral("Архив")));
    EXPECT_EQ(Form2->ListBox2->count(), 0);
}

TEST_F(SceneWindows, MissingTypeListStopsTheDialog) {
    // The dialog is built with CurPath pointing at a fresh directory that has no type list.
    CurPath = test::ScratchDir(QStringLiteral("scene_windows_no_list"));
    EXPECT_THROW(TForm2 dialog(Form1), EFOpenError);
}

// While the table is empty the first add fills row 1 instead of appending; later adds append with
// the next number, and the dialog keeps its texts after adding, so a second click adds the same
// scene again.
TEST_F(SceneWindows, AddModeFillsRowOneThenAppends) {
    EXPECT_EQ(row(0), (QStringList{"№", "Начало", "Период", "Тип сцены", "Тип сцены", "Тип сцены", "Название",
                                   "Персонажи", "Место", "Время", "Комментарий", "Широта", "Долгота"}));
    ASSERT_TRUE(Form3->IsEmptyTable());
    Form2->BitBtn1->click();
    EXPECT_EQ(test::TakeMessages(), QStringList{QStringLiteral("Выберите тип сцены!")});
    EXPECT_TRUE(Form3->IsEmptyTable());

    ASSERT_TRUE(select(Form2->ListBox1, QStringLiteral("Диалог")));
    ASSERT_TRUE(select(Form2->ListBox2, QStringLiteral("Спор")));
    const QStringList texts = {"1.5", "2", "Ужин", "Иван, Марья", "Диканька", "лето", "тихо", "55.7", "37.6"};
    QLineEdit *edits[] = {Form2->Edit1, Form2->Edit2, Form2->Edit3, Form2->Edit4, Form2->Edit5,
                          Form2->Edit6, Form2->Edit7, Form2->Edit8, Form2->Edit9};
    for (int i = 0; i < 9; ++i) edits[i]->setText(texts[i]);
    Form2->BitBtn1->click();
    // No third-level item was chosen, so column 5 is empty.
    const QStringList expected = {"1", "1.5", "2", "Диалог", "Спор", "", "Ужин", "Иван, Марья", "Диканька",
                                  "лето", "тихо", "55.7", "37.6"};
    EXPECT_TRUE(Form3->isVisible());
    ASSERT_EQ(grid()->RowCount(), 2);
    EXPECT_EQ(row(1), expected);
    Form2->BitBtn1->click();
    ASSERT_EQ(grid()->RowCount(), 3);
    EXPECT_EQ(row(2), QStringList{"2"} + expected.mid(1));
    EXPECT_EQ(Form2->BitBtn1->text(), QStringLiteral("Добавить сцену"));
    EXPECT_EQ(Form2->Edit3->text(), QStringLiteral("Ужин"));
}

// A click on any cell of a row loads that row into the dialog and turns the button into "Сохранить
// изменения"; saving then rewrites the same row, keeping the row count.
TEST_F(SceneWindows, RowClickLoadsTheDialogAndSaveRewritesThatRow) {
    setTable({{"1", "2", "Диалог", "Спор", "Ссора", "a", "b", "c", "d", "e", "1.5", "2.5"},
              {"3", "4", "Диалог", "", "Ссора", "t", "", "", "", "", "", ""},
              {"5", "6", "Удалённый тип", "Спор", "Ссора", "", "", "", "", "", "", ""}});
    clickCell(6, 1);
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(TForm2::SelectedItem(Form2->ListBox1), QStringLiteral("Диалог"));
    EXPECT_EQ(TForm2::SelectedItem(Form2->ListBox2), QStringLiteral("Спор"));
    EXPECT_EQ(TForm2::SelectedItem(Form2->ListBox3), QStringLiteral("Ссора"));
    EXPECT_EQ(Form2->Edit1->text(), QStringLiteral("1"));
    // Edit7 holds column 10 (comment) and Edit9 column 12 (longitude): row 1 gives "e" and "2.5".
    EXPECT_EQ(Form2->Edit7->text(), QStringLiteral("e"));
    EXPECT_EQ(Form2->Edit9->text(), QStringLiteral("2.5"));
    EXPECT_EQ(Form2->BitBtn1->text(), QStringLiteral("Сохранить изменения"));

    // No subtype: the subtype list is filled but unselected, the third level stays empty.
    clickCell(3, 2);
    EXPECT_EQ(TForm2::SelectedItem(Form2->ListBox1), QStringLiteral("Диалог"));
    EXPECT_EQ(Form2->ListBox2->count(), 3);
    EXPECT_TRUE(Form2->ListBox2->selectedItems().isEmpty());
    EXPECT_EQ(Form2->ListBox3->count(), 0);
    Form2->Edit3->setText(QStringLiteral("новое"));
    ASSERT_TRUE(select(Form2->ListBox2, QStringLiteral("Беседа")));
    Form2->BitBtn1->click();
    EXPECT_EQ(grid()->RowCount(), 4);
    // "Ссора" is gone: choosing "Беседа" fills the third level with "Деловая", but nothing is
    // selected there, so column 5 is written empty.
    EXPECT_EQ(row(2), (QStringList{"2", "3", "4", "Диалог", "Беседа", "", "новое", "", "", "", "", "", ""}));

    // A type no longer in the list: nothing selected, lower lists empty.
    clickCell(1, 3);
    EXPECT_TRUE(Form2->ListBox1->selectedItems().isEmpty());
    EXPECT_EQ(Form2->ListBox2->count(), 0);
    EXPECT_EQ(Form2->ListBox3->count(), 0);
}

// Deleting the only row leaves one blank body row; deleting from five renumbers, so the row
// holding "e" now reads "4"; N12 clears the whole table.
TEST_F(SceneWindows, DeleteKeepsTheNumbersAndTheLastRowEmptiesTheTable) {
    setTable({{"1", "x"}});
    Form3->N10Click(nullptr);
    EXPECT_TRUE(Form3->IsEmptyTable());
    EXPECT_EQ(row(1), QStringList(13, QString()));

    setTable({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
    grid()->SetRow(2);
    Form3->N10Click(nullptr);
    EXPECT_EQ(starts(), (QStringList{"a", "c", "d", "e"}));
    EXPECT_EQ(grid()->Cell(0, 4), QStringLiteral("4"));
    grid()->SetRow(4);
    Form3->N10Click(nullptr);
    EXPECT_EQ(starts(), (QStringList{"a", "c", "d"}));
    Form3->N12Click(nullptr);
    EXPECT_TRUE(Form3->IsEmptyTable());
}

// Starts are read by their leading number, so "" and "abc" both count as 0 and come first in their
// own order; equal starts keep their order and column 0 is renumbered 1 to 8 after sorting.
TEST_F(SceneWindows, SortOrdersByStartAndKeepsEqualStartsInOrder) {
    setTable({{"12.5", "first"}, {"3"}, {""}, {"7.25"}, {"5", "A"}, {"abc"}, {"5", "B"}, {"10"}});
    Form3->N13Click(nullptr);
    EXPECT_EQ(starts(), (QStringList{"", "abc", "3", "5", "5", "7.25", "10", "12.5"}));
    EXPECT_EQ(grid()->Cell(2, 4), QStringLiteral("A"));
    EXPECT_EQ(grid()->Cell(2, 5), QStringLiteral("B"));
    EXPECT_EQ(grid()->Cell(2, 8), QStringLiteral("first"));
    for (int r = 1; r <= 8; ++r) EXPECT_EQ(grid()->Cell(0, r), QString::number(r));

    // An odd number of passes would leave swapped equal rows swapped.
    setTable({{"5", "A"}, {"5", "B"}, {"6"}});
    Form3->N13Click(nullptr);
    EXPECT_EQ(grid()->Cell(2, 1), QStringLiteral("A"));
    EXPECT_EQ(grid()->Cell(2, 2), QStringLiteral("B"));
}

// The sort as passes over neighbours: RowCount - 1 passes, each swapping rows i and i + 1
// whose starts read strictly out of order.
std::vector<QStringList> passSorted(std::vector<QStringList> rows) {
    // The reference order for the random test: n passes, and only a strict "greater" swaps, so
    // rows whose starts read equal never change places.
    const int n = static_cast<int>(rows.size());
    for (int pass = 0; pass < n; ++pass)
        for (int i = 0; i + 1 < n; ++i)
            if (DecimalSecondsValue(rows[i][0]) > DecimalSecondsValue(rows[i + 1][0])) std::swap(rows[i], rows[i + 1]);
    return rows;
}

// The pool holds texts that read the same number ("3", "3.0", "03"; "0", "-0", "abc"; "7E-874"
// reads 0, "1e309" an infinity), so the order of equal rows is checked as much as the order of
// values.
TEST_F(SceneWindows, SortGivesThePassOrderOnRandomTables) {
    // Many equal starts, texts that read alike ("5", "5.0", " 5x"), and texts out of range.
    const QStringList pool = {"", "abc", "0", "-0", "3", "3.0", "03", "5", "5.0", " 5x", "5.5", "1e1",
                              "10", "7E-874", "1e309", "-1e309", "-2", "0.01", "12.34", "59.99"};
    // A fixed seed makes every run build the same tables.
    std::mt19937 random(14);
    for (const int n : {1, 2, 40, 2500}) {
        SCOPED_TRACE(n);
        std::vector<QStringList> rows;
        for (int i = 0; i < n; ++i) {
            QStringList cells;
            const auto pick = std::uniform_int_distribution<int>(0, int(pool.size()) - 1)(random);
            cells << pool[pick];
            // Eleven cells for columns 2 to 12, each naming its row and column, so any misplaced
            // cell differs from the reference.
            for (int c = 2; c <= 12; ++c) cells << QStringLiteral("%1:%2").arg(i).arg(c);
            rows.push_back(cells);
        }
        setTable(rows);
        Form3->N13Click(nullptr);
        const std::vector<QStringList> expected = passSorted(rows);
        for (int r = 1; r <= n; ++r)
            ASSERT_EQ(row(r), QStringList{QString::number(r)} + expected[r - 1]) << "row " << r;
    }
}

TEST_F(SceneWindows, DoubleClickSeeksToTheStart) {
    setTable({{"75.5"}, {""}});
    clickCell(1, 1, true);
    // A start of 75.5 seconds becomes 75.5 x 10^7 = 755000000 units.
    EXPECT_EQ(seek_.lastTarget, 755000000);
    EXPECT_EQ(seek_.lastFlags, AM_SEEKING_AbsolutePositioning);
    EXPECT_EQ(seek_.lastStopFlags, AM_SEEKING_NoPositioning);
    clickCell(1, 2, true);
    // An empty start seeks to 0.
    EXPECT_EQ(seek_.lastTarget, 0);
    OPENED = false;
    const int seeks = seek_.seeks;
    clickCell(1, 1, true);
    EXPECT_EQ(seek_.seeks, seeks);
}

TEST_F(SceneWindows, GridContextMenuOffersTheTableCommands) {
    Form3->show();
    QStringList offered;
    // The zero-delay timer runs when events are next processed, with the menu up; it records the
    // captions that are not separators and closes the menu so the emit can return.
    QTimer::singleShot(0, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            for (QAction *a : popup->actions())
                if (!a->isSeparator()) offered << a->text();
            popup->close();
        }
    });
    emit grid()->customContextMenuRequested(QPoint(10, 10));
    EXPECT_EQ(offered, (QStringList{"Удалить запись", "Очистить таблицу", "Save", "Open", "Сортировка записей"}));
}

TEST_F(SceneWindows, MapButtons) {
    // The hook lambda captures nothing, so it reaches the list through a static, cleared first.
    static QStringList opened;
    opened.clear();
    SetShellOpenHook([](const QString &url) { opened << url; return true; });
    for (int i = 0; i < 3; ++i) {
        // Combo index 0, 1 and 2 open the OpenStreetMap, Google and Yandex maps in that order.
        Form2->ComboBox1->setCurrentIndex(i);
        Form2->BitBtn2->click();
    }
    // The hook is removed before any check, so a failing check cannot leave it installed.
    SetShellOpenHook(nullptr);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened[0].contains(QStringLiteral("openstreetmap.org")));
    EXPECT_TRUE(opened[1].contains(QStringLiteral("google.")));
    EXPECT_TRUE(opened[2].contains(QStringLiteral("yandex.")));

    // Only the first line of the clipboard is the link.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("https://yandex.ru/maps/?ll=37.617635%2C55.755814&z=10\r\nhttps://www.google.com/maps/@1,2,3z"));
    Form2->BitBtn5->click();
    // Yandex gives the longitude first; the latitude box still gets 55.755814.
    EXPECT_EQ(Form2->Edit8->text(), QStringLiteral("55.755814"));
    EXPECT_EQ(Form2->Edit9->text(), QStringLiteral("37.617635"));
    QGuiApplication::clipboard()->setText(QStringLiteral("просто текст\nhttps://www.google.com/maps/@1,2,3z"));
    // The first line is not a link, so there is one beep and both boxes keep their values, even
    // though the second line is a valid link.
    Form2->BitBtn5->click();
    EXPECT_EQ(test::TakeBeeps(), 1);
    EXPECT_EQ(Form2->Edit8->text(), QStringLiteral("55.755814"));
    // The type lists are untouched by a pasted link.
    ASSERT_TRUE(select(Form2->ListBox1, QStringLiteral("действие")));
    EXPECT_EQ(items(Form2->ListBox2), QStringList{QStringLiteral("Погоня")});
}

TEST_F(SceneWindows, SaveAndOpenThroughTheTable) {
    const QString document = video_ + QStringLiteral(".scenes");
    // "A & <B>" checks that markup characters survive a save and an open.
    setTable({{"0", "1", "Диалог", "", "", "A & <B>"}, {"2", "3", "Финал"}, {"4", "5", "Архив"}});
    OPENED = false;
    // With no video open the table's Save writes nothing.
    Form3->Save1Click(nullptr);
    EXPECT_FALSE(QFile::exists(document));
    OPENED = true;
    Form1->N5Click(nullptr);  // File > Save
    ASSERT_TRUE(QFile::exists(document));
    const std::vector<QStringList> saved = {row(1), row(2), row(3)};

    std::vector<QStringList> ten(10, QStringList{"junk"});
    // Ten junk rows show that Open replaces the rows rather than adding to them: after it the
    // count is 4.
    setTable(ten);
    Form3->Open1Click(nullptr);
    ASSERT_EQ(grid()->RowCount(), 4);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(row(r), saved[r - 1]);

    // No document: the table stays as it is.
    Form1->OpenDialog1->FileName = dir_ + QStringLiteral("/другое.mp4");
    Form3->Open1Click(nullptr);
    EXPECT_EQ(grid()->RowCount(), 4);

    // No video chosen yet: nothing to read, even beside a file named ".scenes".
    Form1->OpenDialog1->FileName.clear();
    const QString working = QDir::currentPath();
    // With no video file name the document name would be ".scenes" alone; such a file is put in
    // the working directory, and the table still stays as it was.
    QDir::setCurrent(dir_);
    test::WriteBytes(dir_ + QStringLiteral("/.scenes"), "<scenes/>");
    Form3->Open1Click(nullptr);
    QDir::setCurrent(working);
    EXPECT_EQ(grid()->RowCount(), 4);

    // A document without scenes empties the table.
    Form1->OpenDialog1->FileName = dir_ + QStringLiteral("/другое.mp4");
    test::WriteBytes(Form1->OpenDialog1FileName() + QStringLiteral(".scenes"), "<scenes>\n</scenes>\n");
    Form3->Open1Click(nullptr);
    EXPECT_TRUE(Form3->IsEmptyTable());
}

TEST_F(SceneWindows, RejectedDocumentLeavesTheTableAlone) {
    setTable({{"1", "2", "Диалог"}});
    test::WriteBytes(video_ + QStringLiteral(".scenes"), "<scenes><scene><title>обрыв");
    // Cut-off XML makes Open throw, and row 1 is left exactly as before.
    EXPECT_THROW(Form3->Open1Click(nullptr), Exception);
    // From the context menu the error reaches the application's message box.
    Form3->PopupMenu1->actions().at(1)->trigger();
    const QStringList shown = test::TakeMessages();
    ASSERT_EQ(shown.size(), 1);
    // The message names the document that could not be read.
    EXPECT_TRUE(shown[0].contains(video_ + QStringLiteral(".scenes"))) << shown[0].toStdString();
    EXPECT_EQ(row(1), (QStringList{"1", "1", "2", "Диалог", "", "", "", "", "", "", "", "", ""}));
}

// The whole round on a real video: mark a scene while it plays, describe it, save, change the
// table, and get the saved scene back by opening the video again.
class SceneMarkingOnVideo : public ::testing::Test {
protected:
    void SetUp() override {
        // The flags are globals, so they are cleared before this fixture builds its windows.
        OPENED = PAUSED = INITIALIZED = false;
        dir_ = test::ScratchDir(QStringLiteral("scene_marking_video"));
        test::WriteBytes(dir_ + QStringLiteral("/Episodra.txt"), kTypeList);
        video_ = dir_ + QStringLiteral("/клип.mp4");
        // 20 frames a second: 2.5 s and 4.25 s stand on frames.
        ASSERT_TRUE(QFile::copy(test::Video({.fps = 20, .seconds = 6, .audioCodec = ""}), video_));
        ASSERT_TRUE(test::PlaceStillpump(dir_));
        TApplication::SetProgramDirectory(dir_);
        CreateWindows()->show();
        // The hook answers File > Open with the copied video, so no dialog waits for a user.
        SetOpenDialogHook([this](TOpenDialog &d) { d.FileName = video_; return true; });
    }
    void TearDown() override {
        SetOpenDialogHook({});
        DestroyWindows();
        TApplication::SetProgramDirectory({});
        TStyleManager::TrySetStyle(QStringLiteral("Windows"));
    }
    static void seekTo(LONGLONG target) {
        // Seeks on the real video and waits up to 3 seconds until the reported position equals the
        // target exactly.
        g_pSeek->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
        ASSERT_TRUE(test::WaitFor([&] {
            LONGLONG p = -1;
            g_pSeek->GetCurrentPosition(&p);
            return p == target;
        }, std::chrono::seconds(3)));
    }
    QString dir_, video_;
};

TEST_F(SceneMarkingOnVideo, MarkedSceneSurvivesSaveAndReopen) {
    INITIALIZED = true;  // one build is enough here
    Form1->N3Click(nullptr);
    ASSERT_TRUE(OPENED);
    EXPECT_TRUE(Form3->isVisible());
    EXPECT_TRUE(Form3->IsEmptyTable());

    // 25000000 units is 2.5 s; Начало then writes "2.5" and does not pause.
    seekTo(25000000);
    Form1->BitBtn10->click();  // "Начало" while playing
    EXPECT_FALSE(PAUSED);
    EXPECT_EQ(Form2->Edit1->text(), QStringLiteral("2.5"));
    // The video is paused before the second seek so Конец reads 42500000 (4.25 s): the length is
    // 4.25 - 2.5 = 1.75.
    Form1->Pause1Click(nullptr);
    seekTo(42500000);
    Form1->BitBtn11->click();  // "Конец"
    EXPECT_TRUE(PAUSED);
    EXPECT_EQ(Form2->Edit2->text(), QStringLiteral("1.75"));
    Form2->ListBox1->setCurrentItem(Form2->ListBox1->findItems(QStringLiteral("Финал"), Qt::MatchExactly).first());
    Form2->Edit3->setText(QStringLiteral("Конец & <начало>"));
    Form2->BitBtn1->click();
    Form1->N5Click(nullptr);  // File > Save
    const QByteArray saved = test::ReadBytes(video_ + QStringLiteral(".scenes"));
    // The document holds one element per line, indented by two TABs and ended by CR LF, in the
    // order position, length, type.
    EXPECT_TRUE(saved.contains("\t\t<position>2.5</position>\r\n\t\t<length>1.75</length>\r\n\t\t<type>Финал</type>"));

    // The table is cleared before opening the same video again, so the row that comes back can
    // only come from the saved document; its title keeps "&" and "<...>" as typed.
    Form3->N12Click(nullptr);
    Form1->N3Click(nullptr);  // File > Open of the same video
    ASSERT_TRUE(OPENED);
    ASSERT_EQ(Form3->StringGrid1->RowCount(), 2);
    EXPECT_EQ(Form3->StringGrid1->Cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(Form3->StringGrid1->Cell(6, 1), QStringLiteral("Конец & <начало>"));

    // A double click on the row takes the video back to the scene's start.
    Form3->StringGrid1->SetRow(1);
    Form3->StringGrid1DblClick(nullptr);
    // The double click seeks the real video; the wait ends once it reports 2.5 s.
    ASSERT_TRUE(test::WaitFor([] {
        LONGLONG p = -1;
        g_pSeek->GetCurrentPosition(&p);
        return p == 25000000;
    }, std::chrono::seconds(3)));
    Form1->Close1Click(nullptr);
}

}  // namespace
