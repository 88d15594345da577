/*
 * Holds the scene table as a string grid: row 0 carries the column titles, column 0 the running
 * number, and columns 1 to 12 the scene fields in SceneFields order. Clicking a row loads it into
 * the scene dialog Form2 in edit mode, and double-clicking seeks the open video to that row's
 * start. One context menu gathers save, open, sort, delete and clear. Saving and opening use the
 * scene document beside the video named by Form1. The code here never lets the grid go below two
 * rows: an emptied table keeps one blank data row.
 */
#include "scenes/SceneTable.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

#include "platform/media/PlaybackHelpers.h"
#include "platform/ui/Application.h"
#include "platform/ui/TStatusBar.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/WindowLook.h"
#include "scenes/DecimalSeconds.h"
#include "scenes/Globals.h"
#include "scenes/MainWindow.h"
#include "scenes/SceneDialog.h"

namespace episodra {

namespace {

// The number column plus the twelve SceneFields columns.
constexpr int kColumns = 13;

struct Column {
    int width;
    const char16_t *title;
};
// Widths and titles of columns 0 to 12; columns 3 to 5 share one title for the three type levels.
constexpr Column kColumnLayout[kColumns] = {
    {40, u"№"},         {60, u"Начало"},    {60, u"Период"},     {100, u"Тип сцены"},
    {100, u"Тип сцены"}, {100, u"Тип сцены"}, {150, u"Название"}, {150, u"Персонажи"},
    {150, u"Место"},    {150, u"Время"},    {150, u"Комментарий"}, {80, u"Широта"},
    {80, u"Долгота"}};

}  // namespace

TForm3::TForm3(QWidget *parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Список сцен"));
    SetWindowFont(this, QStringLiteral("Tahoma"), 8);
    resize(991, 375);
    move(0, 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    StringGrid1 = new TStringGrid(this);
    StringGrid1->SetColCount(kColumns);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetDefaultRowHeight(18);
    // The title row plus one blank data row, which is the state IsEmptyTable recognises.
    StringGrid1->SetRowCount(2);
    for (int c = 0; c < kColumns; ++c) {
        StringGrid1->SetColWidth(c, kColumnLayout[c].width);
        StringGrid1->SetCell(c, 0, QString::fromUtf16(kColumnLayout[c].title));
    }
    auto *gridBox = new QVBoxLayout;
    gridBox->setContentsMargins(3, 3, 3, 3);
    gridBox->addWidget(StringGrid1);
    layout->addLayout(gridBox, 1);
    StatusBar1 = new TStatusBar(this);
    layout->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    QAction *save = PopupMenu1->addAction(QStringLiteral("Save"));
    QAction *open = PopupMenu1->addAction(QStringLiteral("Open"));
    QAction *sort = PopupMenu1->addAction(QStringLiteral("Сортировка записей"));
    PopupMenu2 = new QMenu(this);
    QAction *remove = PopupMenu2->addAction(QStringLiteral("Удалить запись"));
    PopupMenu2->addSeparator();
    QAction *clear = PopupMenu2->addAction(QStringLiteral("Очистить таблицу"));
    connect(save, &QAction::triggered, this, Guarded([this, save] { Save1Click(save); }));
    connect(open, &QAction::triggered, this, Guarded([this, open] { Open1Click(open); }));
    connect(sort, &QAction::triggered, this, Guarded([this, sort] { N13Click(sort); }));
    connect(remove, &QAction::triggered, this, Guarded([this, remove] { N10Click(remove); }));
    connect(clear, &QAction::triggered, this, Guarded([this, clear] { N12Click(clear); }));

    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint &where) { showContextMenu(where); }));
    connect(StringGrid1, &TStringGrid::Click, this, Guarded([this] { StringGrid1Click(StringGrid1); }));
    connect(StringGrid1, &TStringGrid::DblClick, this, Guarded([this] { StringGrid1DblClick(StringGrid1); }));
}

TForm3::~TForm3() = default;

// Both menus' commands in one context menu of the grid.
void TForm3::showContextMenu(const QPoint &where) {
    QMenu menu(this);
    menu.addActions(PopupMenu2->actions());
    menu.addSeparator();
    menu.addActions(PopupMenu1->actions());
    // The requested point is mapped through the grid's viewport to screen coordinates for exec.
    menu.exec(StringGrid1->viewport()->mapToGlobal(where));
}

bool TForm3::IsEmptyTable() const {
    // Column 0 is filled by SetScenes and cleared by N12Click, so an empty number on the only data
    // row means a blank table.
    return StringGrid1->RowCount() == 2 && StringGrid1->Cell(0, 1).isEmpty();
}

std::vector<SceneFields> TForm3::Scenes() const {
    std::vector<SceneFields> scenes;
    // Every data row is read, a blank one too: a cleared table yields one scene of twelve empty
    // texts. Column c lands in field c - 1.
    for (int r = 1; r < StringGrid1->RowCount(); ++r) {
        SceneFields fields;
        for (int c = 1; c < kColumns; ++c) fields[c - 1] = StringGrid1->Cell(c, r);
        scenes.push_back(fields);
    }
    return scenes;
}

void TForm3::SetScenes(const std::vector<SceneFields> &scenes) {
    if (scenes.empty()) {
        // No scenes leaves the cleared two-row table rather than a grid without a data row.
        N12Click(nullptr);
        return;
    }
    const int n = static_cast<int>(scenes.size());
    StringGrid1->SetRowCount(n + 1);
    for (int i = 1; i <= n; ++i) {
        // The number column is rewritten as 1 to n.
        StringGrid1->SetCell(0, i, QString::number(i));
        for (int c = 1; c < kColumns; ++c) StringGrid1->SetCell(c, i, scenes[i - 1][c - 1]);
    }
}

void TForm3::StringGrid1Click(QObject *) {
    const int r = StringGrid1->Row();
    TForm2 *dialog = Form2;
    dialog->ShowDialog();
    // The lists are filled here step by step; their own change handlers must not run as well.
    const QSignalBlocker block1(dialog->ListBox1), block2(dialog->ListBox2), block3(dialog->ListBox3);
    // Both lower lists are emptied first, so a row whose type is not in ListBox1 does not show the
    // previous row's subtypes.
    dialog->ListBox2->clear();
    dialog->ListBox3->clear();
    dialog->Edit1->setText(StringGrid1->Cell(1, r));
    dialog->Edit2->setText(StringGrid1->Cell(2, r));
    if (TForm2::SelectItem(dialog->ListBox1, StringGrid1->Cell(3, r))) {
        // Called by hand because the blocked list emits nothing. It fills ListBox2 with the
        // subtypes of the type just selected, and only then can the row's subtype be selected.
        dialog->ListBox1Click(dialog->ListBox1);
        const UnicodeString subtype = StringGrid1->Cell(4, r);
        if (!subtype.isEmpty()) TForm2::SelectItem(dialog->ListBox2, subtype);
    }
    // Checked on the actual selection, not the subtype text, so a subtype missing from ListBox2
    // leaves ListBox3 empty.
    if (!dialog->ListBox2->selectedItems().isEmpty()) {
        dialog->ListBox2Click(dialog->ListBox2);
        const UnicodeString third = StringGrid1->Cell(5, r);
        if (!third.isEmpty()) TForm2::SelectItem(dialog->ListBox3, third);
    }
    QLineEdit *const edits[] = {dialog->Edit3, dialog->Edit4, dialog->Edit5, dialog->Edit6,
                                dialog->Edit7, dialog->Edit8, dialog->Edit9};
    // Columns 6 to 12 go in turn to Edit3 to Edit9: title, persons, place, time, comment,
    // latitude, longitude.
    for (int i = 0; i < 7; ++i) edits[i]->setText(StringGrid1->Cell(6 + i, r));
    // The save-changes caption puts the dialog into edit mode for this row.
    dialog->BitBtn1->setText(QString::fromUtf16(kSaveChangesCaption));
}

void TForm3::StringGrid1DblClick(QObject *) {
    if (!OPENED) return;
    // The row's start text is read as seconds and scaled by kUnitsPerSecond into the units the
    // seek takes.
    const double start = DecimalSecondsValue(StringGrid1->Cell(1, StringGrid1->Row()));
    media::SeekAbsolute(g_pSeek, TruncToInt64(start * static_cast<double>(media::kUnitsPerSecond)));
}

void TForm3::N12Click(QObject *) {
    // The number cell is cleared too, so IsEmptyTable reports true afterwards.
    StringGrid1->SetRowCount(2);
    for (int c = 0; c < kColumns; ++c) StringGrid1->SetCell(c, 1, QString());
}

void TForm3::N10Click(QObject *) {
    // With a single data row there is nothing to shift up, so the row is cleared instead, keeping
    // two grid rows.
    if (StringGrid1->RowCount() == 2) {
        N12Click(nullptr);
        return;
    }
    // Rows below the current one move up one place over columns 1 to 12, and the last row is
    // dropped. Column 0 is left alone, so the numbers stay 1 to n-1. Example: with four grid rows
    // and row 2 current, row 2 takes row 3's fields and the grid shrinks to three rows.
    for (int r = StringGrid1->Row(); r < StringGrid1->RowCount() - 1; ++r)
        for (int c = 1; c < kColumns; ++c) StringGrid1->SetCell(c, r, StringGrid1->Cell(c, r + 1));
    StringGrid1->SetRowCount(StringGrid1->RowCount() - 1);
}

void TForm3::N13Click(QObject *) {
    // The order of passes that swap neighbours whose starts are out of order: by start, rows
    // with equal starts in their previous order. A stable sort gives that order in n log n, each
    // start read once; the number column stays where it is.
    const int rows = StringGrid1->RowCount();
    // Indexed by grid row; entry 0, the title row, is unused.
    std::vector<double> starts(rows);
    for (int r = 1; r < rows; ++r) starts[r] = DecimalSecondsValue(StringGrid1->Cell(1, r));
    // Example: starts 5, 2, 5 in rows 1 to 3 give order 2, 1, 3. Starts already in order give 1,
    // 2, 3, and the early return leaves the table untouched.
    std::vector<int> order(rows - 1);
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return starts[a] < starts[b]; });
    if (std::is_sorted(order.begin(), order.end())) return;
    // The rows are copied first because cells are overwritten in place while later rows still need
    // the old contents.
    const std::vector<SceneFields> scenes = Scenes();
    // Updates are off while cells are written, so the grid is not repainted after each cell.
    StringGrid1->setUpdatesEnabled(false);
    for (int i = 0; i < rows - 1; ++i) {
        // Rows that are already in place are skipped.
        if (order[i] == i + 1) continue;
        for (int c = 1; c < kColumns; ++c) StringGrid1->SetCell(c, i + 1, scenes[order[i] - 1][c - 1]);
    }
    StringGrid1->setUpdatesEnabled(true);
}

void TForm3::Save1Click(QObject *) {
    if (!OPENED) return;
    // The document goes beside the video that Form1 opened and replaces any earlier one there.
    WriteSceneDocument(SceneDocumentPath(Form1->OpenDialog1FileName()), Scenes());
}

void TForm3::Open1Click(QObject *) {
    // Before any video is chosen there is no document to read (and no file named ".scenes").
    if (Form1->OpenDialog1FileName().isEmpty()) return;
    const UnicodeString path = SceneDocumentPath(Form1->OpenDialog1FileName());
    const std::optional<QByteArray> bytes = ReadSceneDocumentBytes(path);
    if (!bytes) return;
    // Parsing and extracting the scenes both happen before XMLDocument1 and the table change, so a
    // rejected file throws with both left as they were.
    QDomDocument document = ParseSceneDocument(*bytes, path);
    const std::vector<SceneFields> scenes = ScenesOfDocument(document, path);
    XMLDocument1 = document;
    SetScenes(scenes);
}

}  // namespace episodra
