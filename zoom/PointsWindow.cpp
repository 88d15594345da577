/*
 * Builds the points window around the key-point table and keeps its status bar in step with it.
 * Each edit, whether from the main menu, the table's popup or a button, runs one helper on
 * StringGrid1 and then N16Click refreshes the record counts. A project is saved from ProjectLines,
 * or opened after CheckProject passes: that reopens the video in the main window first and only
 * then reads the settings and points. A double-click seeks the main video to the row's frame. A
 * one-shot timer docks the window beside the main window a second after it is built.
 */
#include "zoom/PointsWindow.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QGuiApplication>
#include <QTimer>

#include "platform/media/DirectShow.h"
#include "platform/media/PlaybackHelpers.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TOpenDialog.h"
#include "platform/ui/TSaveDialog.h"
#include "platform/ui/TStatusBar.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/WindowLook.h"
#include "zoom/rules/Effects.h"
#include "zoom/Globals.h"
#include "zoom/Interpolation.h"
#include "zoom/KeyPointTable.h"
#include "zoom/MainWindow.h"
#include "zoom/ProjectFile.h"
#include "zoom/RenderDialog.h"

namespace lensfold {
namespace {
// Client size; the menu bar's height is added to it when the window is resized at the end of the
// constructor.
constexpr int kClientWidth = 353;
constexpr int kClientHeight = 511;
// Filter in "description|pattern" form, used by both the open and save dialogs so projects share
// one extension.
const char *const kProjectFilter = "Lensfold Project (*.lfq)|*.lfq";
}  // namespace

// With a parent the window still gets Qt::Window, so it is a separate top-level window and not a
// child widget drawn inside Form1.
TForm2::TForm2(QWidget *parent) : QMainWindow(parent, parent ? Qt::Window : Qt::WindowFlags()) {
    setWindowTitle(QStringLiteral("Информация о точках"));
    SetWindowFont(this, QStringLiteral("Tahoma"), 8);

    auto *client = new QWidget(this);
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The grid must exist before it goes into tableBox and before buildMenus, which attaches the
    // popup to it.
    buildTable();
    auto *tableBox = new QVBoxLayout();
    tableBox->setContentsMargins(3, 3, 3, 3);
    tableBox->addWidget(StringGrid1);
    column->addLayout(tableBox, 1);
    buildLegendAndButtons(client);
    column->addWidget(GroupBox1);
    // The button row is created inside buildLegendAndButtons as BitBtn1's parent, so it is fetched
    // through the button to place it in the column.
    auto *bottom = BitBtn1->parentWidget();
    column->addWidget(bottom);
    StatusBar1 = new TStatusBar(client);
    // Panels 0 and 1 take the record count and the current record from N16Click.
    StatusBar1->AddPanel(150, Qt::AlignHCenter);
    StatusBar1->AddPanel(150, Qt::AlignHCenter);
    StatusBar1->AddPanel(50);
    column->addWidget(StatusBar1);
    // Memo1 stays hidden; WriteProject fills it with the text it saves.
    Memo1 = new QPlainTextEdit(client);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->hide();
    setCentralWidget(client);

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Filter = QString::fromUtf8(kProjectFilter);
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Filter = QString::fromUtf8(kProjectFilter);
    buildMenus();
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(Timer1); }));
    Timer1->start();
    // Refreshes the status so the counts show the initial table before any edit.
    N16Click(this);
}

void TForm2::buildTable() {
    StringGrid1 = new TStringGrid(this);
    // Two rows: row 0 holds the titles, row 1 is the first data row.
    StringGrid1->SetColCount(KeyPointColumns);
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetDefaultRowHeight(18);
    // The loop below reads KeyPointColumns entries of this array, so it must hold at least that
    // many.
    const struct { const char *title; int width; } columns[] = {
        {"Время", 60}, {"Кадр", 60}, {"Масштаб", 60}, {"X", 30}, {"Y", 30}, {"Эффект", 90}};
    for (int c = 0; c < KeyPointColumns; ++c) {
        StringGrid1->SetCell(c, 0, QString::fromUtf8(columns[c].title));
        StringGrid1->SetColWidth(c, columns[c].width);
    }
    connect(StringGrid1, &TStringGrid::Click, this, Guarded([this] { StringGrid1Click(StringGrid1); }));
    connect(StringGrid1, &TStringGrid::DblClick, this, Guarded([this] { StringGrid1DblClick(StringGrid1); }));
}

void TForm2::buildLegendAndButtons(QWidget *client) {
    GroupBox1 = new QGroupBox(QStringLiteral("Выбор эффекта при щелке мышкой по окну воспроизведения"), client);
    GroupBox1->setFixedHeight(82);
    auto *legendBox = new QVBoxLayout(GroupBox1);
    legendBox->setContentsMargins(4, 0, 4, 2);
    RichEdit1 = new QPlainTextEdit(GroupBox1);
    RichEdit1->setReadOnly(true);
    RichEdit1->setFrameShape(QFrame::NoFrame);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit1->document()->setDocumentMargin(1);
    RichEdit1->setBackgroundVisible(false);
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit1->setPlainText(QStringLiteral("         - обычный переход с интерполяцией значений\n"
                                           "Ctrl   - зуммирование осуществляется за обычное время\n"
                                           "Shift - зуммирование в ускоренном режиме\n"
                                           "Alt    - зуммирование в замедленном режиме"));
    legendBox->addWidget(RichEdit1);

    auto *bottom = new QWidget(client);
    bottom->setFixedHeight(41);
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(3, 3, 3, 3);
    row->addStretch(1);
    // Each entry writes its new button back through the member pointer, so BitBtn1 to BitBtn3 are
    // set once the loop has run.
    const struct { QPushButton **button; const char *caption; int width; void (TForm2::*handler)(QObject *); } buttons[] = {
        {&BitBtn1, "Открыть", 100, &TForm2::N22Click},
        {&BitBtn2, "Сохранить", 100, &TForm2::N24Click},
        {&BitBtn3, "Обработать", 110, &TForm2::N26Click},
    };
    for (const auto &b : buttons) {
        QPushButton *button = new QPushButton(QString::fromUtf8(b.caption), bottom);
        button->setFixedSize(b.width, 35);
        row->addWidget(button);
        *b.button = button;
        const auto handler = b.handler;
        // The handler gets the button as Sender, like the matching menu item gets its action.
        connect(button, &QPushButton::clicked, this, Guarded(this, handler, button));
    }
}

void TForm2::buildMenus() {
    using Handler = void (TForm2::*)(QObject *);
    auto bind = [this](QAction *action, Handler handler) {
        connect(action, &QAction::triggered, this, Guarded(this, handler, action));
        return action;
    };
    auto item = [&](QMenu *menu, const char *caption, Handler handler, const QKeySequence &keys = {}) {
        QAction *action = AddWindowMenuItem(this, menu, QString::fromUtf8(caption), keys);
        return bind(action, handler);
    };
    // Builds the four effect items in a fixed order; only the main-menu copy gets shortcuts, so
    // each key combination belongs to one action.
    auto effects = [&](QMenu *parent, bool withKeys) {
        QMenu *menu = parent->addMenu(QStringLiteral("Эффект"));
        const struct { const char *caption; Handler handler; QKeyCombination keys; } list[] = {
            {"Интерполяция", &TForm2::N15Click, Qt::CTRL | Qt::ALT | Qt::Key_I},
            {"Нормальный", &TForm2::N18Click, Qt::CTRL | Qt::ALT | Qt::Key_N},
            {"Ускоренный", &TForm2::N19Click, Qt::CTRL | Qt::ALT | Qt::Key_U},
            {"Замедленный", &TForm2::N20Click, Qt::CTRL | Qt::ALT | Qt::Key_Z},
        };
        QList<QAction *> out;
        for (const auto &e : list) out << item(menu, e.caption, e.handler, withKeys ? QKeySequence(e.keys) : QKeySequence());
        return out;
    };

    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    N22 = item(file, "Открыть", &TForm2::N22Click);
    file->addSeparator();
    N24 = item(file, "Сохранить", &TForm2::N24Click);
    file->addSeparator();
    N26 = item(file, "Обработать видео", &TForm2::N26Click);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("Редактирование"));
    N7 = item(edit, "Очистить таблицу", &TForm2::N7Click, QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Backspace));
    edit->addSeparator();
    N9 = item(edit, "Удалить текущую запись", &TForm2::N9Click, QKeySequence(Qt::Key_Delete));
    N10 = item(edit, "Удалить все записи до текущей", &TForm2::N10Click, QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    N11 = item(edit, "Удалить все записи после текущей", &TForm2::N11Click, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    edit->addSeparator();
    N13 = item(edit, "Выделить весь кадр", &TForm2::N13Click, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    edit->addSeparator();
    const QList<QAction *> effectItems = effects(edit, true);
    // The indices follow the order of the list in effects: interpolation, normal, fast, slow.
    N15 = effectItems[0], N18 = effectItems[1], N19 = effectItems[2], N20 = effectItems[3];

    PopupMenu2 = new QMenu(this);
    // The popup reuses the Edit menu's handlers; its actions are not kept in members.
    item(PopupMenu2, "Очистить таблицу", &TForm2::N7Click);
    PopupMenu2->addSeparator();
    item(PopupMenu2, "Удалить выделенные записи", &TForm2::N9Click);
    item(PopupMenu2, "Удалить записи до текущей", &TForm2::N10Click);
    item(PopupMenu2, "Удалить записи после текущей", &TForm2::N11Click);
    PopupMenu2->addSeparator();
    item(PopupMenu2, "Выделить весь кадр", &TForm2::N13Click);
    PopupMenu2->addSeparator();
    effects(PopupMenu2, false);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request's point is in viewport coordinates, so it is mapped to global ones before the
    // popup opens there.
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) {
                CallHandler([=, this] { PopupMenu2->popup(StringGrid1->viewport()->mapToGlobal(at)); });
            });
}

// The main window calls this after it has set XX, YY, SCALE and Effect from a click or a wheel
// turn.
void TForm2::Addpoint1Click(QObject *) {
    AddPoint(*StringGrid1);
    N16Click(this);
}

void TForm2::N16Click(QObject *) {
    // Row 0 holds the titles, so the record count is one less than the row count.
    StatusBar1->SetPanelText(0, QStringLiteral("Записей: ") + QString::number(StringGrid1->RowCount() - 1));
    StatusBar1->SetPanelText(1, QStringLiteral("Текущая запись: ") + QString::number(StringGrid1->Row()));
}

void TForm2::N7Click(QObject *) {
    ClearTable(*StringGrid1);
    N16Click(this);
}

void TForm2::N9Click(QObject *) {
    DeleteSelectedRows(*StringGrid1);
    N16Click(this);
}

void TForm2::N10Click(QObject *) {
    DeleteRowsBefore(*StringGrid1);
    N16Click(this);
}

void TForm2::N11Click(QObject *) {
    DeleteRowsAfter(*StringGrid1);
    N16Click(this);
}

void TForm2::N13Click(QObject *) { WholeFrame(*StringGrid1); }
// Each effect item applies its effect to the table through SetRowEffect.
void TForm2::N15Click(QObject *) { SetRowEffect(*StringGrid1, EffectLinear()); }
void TForm2::N18Click(QObject *) { SetRowEffect(*StringGrid1, EffectNormal()); }
void TForm2::N19Click(QObject *) { SetRowEffect(*StringGrid1, EffectFast()); }
void TForm2::N20Click(QObject *) { SetRowEffect(*StringGrid1, EffectSlow()); }

// A click moves the current row, so only the status needs refreshing.
void TForm2::StringGrid1Click(QObject *) { N16Click(this); }

void TForm2::StringGrid1DblClick(QObject *) {
    // While BUSY is set, the main window's tick does not apply key points, so it cannot move the
    // row during this seek. Example: frame 250 at 25 fps seeks to 10 * kUnitsPerSecond.
    BUSY = true;
    if (OPENED) {
        const std::int32_t frame = CellNumber(*StringGrid1, ColFrame, StringGrid1->Row());
        media::SeekAbsolute(g_pSeek, static_cast<LONGLONG>(frame * double(media::kUnitsPerSecond) / fps));
        // TABLE_ROW is set so that the main window's row follow keeps the row the user chose.
        TABLE_ROW = StringGrid1->Row();
    }
    BUSY = false;
}

void TForm2::WriteProject(const UnicodeString &path) {
    const TStringList lines = ProjectLines(*StringGrid1);
    // Memo1 receives the same lines, joined by newlines, before they are written to the file.
    Memo1->setPlainText(lines.lines().join(u'\n'));
    lines.SaveToFile(path);
}

void TForm2::N24Click(QObject *) {
    if (!SaveDialog1->Execute()) return;
    // The chosen name goes through ProjectFileName, and the result is used both for the file and
    // for ProjectName.
    const UnicodeString path = ProjectFileName(SaveDialog1->FileName);
    WriteProject(path);
    ProjectName = path;
}

void TForm2::N22Click(QObject *) {
    if (!OpenDialog1->Execute()) return;
    const UnicodeString path = OpenDialog1->FileName;
    TStringList lines;
    lines.LoadFromFile(path);
    // Either problem stops the open before the video, the settings or the table change.
    switch (CheckProject(lines)) {
    case ProjectProblem::BadFormat:
        ShowMessage(QStringLiteral("Неверный формат файла!"));
        return;
    case ProjectProblem::VideoMissing:
        ShowMessage(QStringLiteral("Видео файл не найден!"));
        return;
    case ProjectProblem::None:
        break;
    }
    ProjectName = path;
    if (Form1) {
        Form1->OpenDialog1->FileName = lines[1];
        Form1->Openfile1Click(this);
    }
    ReadProjectSettings(lines);
    ReadProjectPoints(lines, *StringGrid1);
    N16Click(this);
    // A later save starts from the opened project's path.
    SaveDialog1->FileName = path;
}

void TForm2::N26Click(QObject *) {
    // Processing needs a project file on disk, so without one the user is told and the save dialog
    // opens first.
    if (ProjectName.isEmpty() || !QFileInfo(ProjectName).isFile()) {
        ShowMessage(QStringLiteral("Необходимо сперва сохранить проект!"));
        N24Click(this);
    }
    // Form5 runs as a modal dialog.
    if (Form5) Form5->exec();
}

void TForm2::Timer1Timer(QObject *) {
    // The timer is stopped first, so the window docks only once.
    Timer1->stop();
    if (!Form1) return;
    const QRect main = Form1->frameGeometry();
    // A move places the frame, also of a window that was never shown: the window system is
    // told to put the frame's corner, not the client area's, on the point.
    move(main.left() + main.width() + 10, main.top() + 50);
}

}  // namespace lensfold
