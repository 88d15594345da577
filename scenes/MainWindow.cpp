// The main window's controls, menus and the commands that do not drive the playback.
#include "scenes/MainWindow.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QUrl>

#include "platform/media/PanelShape.h"
#include "platform/media/DirectShow.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/TOpenDialog.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TStatusBar.h"
#include "platform/ui/WindowLook.h"
#include "scenes/DatabaseExportWindow.h"
#include "scenes/GifExportWindow.h"
#include "scenes/Globals.h"
#include "scenes/SceneTable.h"
#include "toolkit/about/AboutBox.h"

namespace episodra {
namespace {
// This is the client area before the menu bar; the constructor adds the menu bar's height to it.
constexpr int kClientWidth = 1214;
constexpr int kClientHeight = 698;
// This is the fixed height of the control strip Panel1.
constexpr int kStripHeight = 58;

// Adds a titled box with a horizontal inner layout to the strip. A positive width fixes the box
// and gives it no stretch, while width 0 gives it stretch 1, so it takes all the spare width.
QGroupBox *addGroup(QWidget *parent, QBoxLayout *strip, const QString &title, int width) {
    auto *group = new QGroupBox(title, parent);
    if (width > 0) group->setFixedWidth(width);
    strip->addWidget(group, width > 0 ? 0 : 1);
    auto *inner = new QHBoxLayout(group);
    inner->setContentsMargins(4, 2, 4, 2);
    inner->setSpacing(0);
    return group;
}

// The static_cast holds only for boxes made by addGroup, whose layout is a QHBoxLayout.
QBoxLayout *layoutOf(QGroupBox *group) { return static_cast<QBoxLayout *>(group->layout()); }

// An edit box claims some control keys for itself (Ctrl+E moves to the end of the line): where
// one of them is a key of the main menu, the menu wins, as everywhere else in the program.
class MenuKeysFirst : public QObject {
public:
    MenuKeysFirst(QMenuBar *menu, QObject *parent) : QObject(parent), menu_(menu) {}

protected:
    // Only ShortcutOverride events aimed at line edits are examined. Ignoring the event and
    // returning true keeps the edit from claiming the key, so the matching menu shortcut fires
    // instead; every other event passes on unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::ShortcutOverride && qobject_cast<QLineEdit *>(watched)) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (isMenuKey(QKeySequence(key->keyCombination()))) {
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Looks one level deep, at the items of each top-level menu, and skips items with no shortcut.
    bool isMenuKey(const QKeySequence &keys) const {
        for (const QAction *top : menu_->actions())
            if (top->menu())
                for (const QAction *item : top->menu()->actions())
                    if (!item->shortcut().isEmpty() && item->shortcut() == keys) return true;
        return false;
    }
    QMenuBar *menu_;
};
}  // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent) {
    // CurPath must be set first: the open dialog's start directory, the help paths and the windows
    // made later all build on it.
    CurPath = TApplication::ProgramDirectory();
    setWindowTitle(QStringLiteral("Episodra"));
    SetWindowFontPixels(this, QStringLiteral("Tahoma"), 11);

    auto *client = new QWidget(this);
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Panel3 = new QWidget(client);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setMinimumSize(1, 1);
    // Stretch 1 gives Panel3 all the height left by the fixed strip and the status bar.
    column->addWidget(Panel3, 1);
    Panel1 = new QWidget(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kStripHeight);
    column->addWidget(Panel1);
    StatusBar1 = new TStatusBar(client);
    // These are four centred text panels followed by a narrow 50-pixel one.
    for (int width : {270, 200, 200, 200}) StatusBar1->AddPanel(width, Qt::AlignHCenter);
    StatusBar1->AddPanel(50);
    column->addWidget(StatusBar1);
    setCentralWidget(client);

    buildControlStrip();
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->InitialDir = CurPath;
    buildMenus();
    buildPopupMenus();
    // The filter is installed on the application, so it sees the key events of line edits in every
    // window, not just this one.
    qApp->installEventFilter(new MenuKeysFirst(menuBar(), this));

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(Timer1); }));
    Timer2 = new QTimer(this);
    Timer2->setInterval(2000);
    connect(Timer2, &QTimer::timeout, this, Guarded([this] { Timer2Timer(Timer2); }));

    // The menu bar's height is added so that the client area itself comes out at 1214x698.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    Timer1->start();
    Timer2->start();
}

// Stop1Click runs here, before the QMainWindow base destroys Panel3 and the other child widgets.
TForm1::~TForm1() {
    // The graph must not outlive its owner panel.
    Stop1Click(nullptr);
}

// The fixed boxes (100 + 138 + 545 + 100 pixels plus spacing) leave the rest of the strip's width
// to the position bar's box.
void TForm1::buildControlStrip() {
    // The strip's buttons are narrow: their captions need the room the style gives to padding.
    Panel1->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 1px; } QGroupBox::title { left: 3px; }"));
    auto *strip = new QHBoxLayout(Panel1);
    strip->setContentsMargins(2, 0, 2, 2);
    strip->setSpacing(4);

    GroupBox1 = addGroup(Panel1, strip, QStringLiteral("Скорость"), 100);
    TrackBar1 = new QSlider(Qt::Horizontal, GroupBox1);
    // Speed runs in 20 steps from -9 to 10 and starts at 0; a page step moves it by one step only.
    TrackBar1->setRange(-9, 10);
    TrackBar1->setValue(0);
    TrackBar1->setPageStep(1);
    layoutOf(GroupBox1)->addWidget(TrackBar1);
    connect(TrackBar1, &QSlider::valueChanged, this, Guarded([this] { TrackBar1Change(TrackBar1); }));

    GroupBox4 = addGroup(Panel1, strip, QStringLiteral("Выделение сцены"), 138);
    BitBtn10 = AddFixedButton(GroupBox4, layoutOf(GroupBox4), QStringLiteral("Начало"), 60);
    BitBtn11 = AddFixedButton(GroupBox4, layoutOf(GroupBox4), QStringLiteral("Конец"), 60);
    connect(BitBtn10, &QPushButton::clicked, this, Guarded([this] { BitBtn10Click(BitBtn10); }));
    connect(BitBtn11, &QPushButton::clicked, this, Guarded([this] { BitBtn11Click(BitBtn11); }));

    // Width 0 makes this the stretching box.
    GroupBox2 = addGroup(Panel1, strip, QStringLiteral("Текущее положение"), 0);
    ProgressBar1 = new TProgressBar(GroupBox2);
    layoutOf(GroupBox2)->addWidget(ProgressBar1);
    connect(ProgressBar1, &TProgressBar::MouseDown, this,
            Guarded([this](Qt::MouseButton b, int x, int y) { ProgressBar1MouseDown(b, x, y); }));
    connect(ProgressBar1, &TProgressBar::MouseMove, this,
            Guarded([this](int x, int y) { ProgressBar1MouseMove(x, y); }));

    GroupBox5 = addGroup(Panel1, strip, QStringLiteral("Навигация"), 545);
    QBoxLayout *nav = layoutOf(GroupBox5);
    BitBtn1 = AddFixedButton(GroupBox5, nav, QStringLiteral("Перемотать"), 70);
    BitBtn2 = AddFixedButton(GroupBox5, nav, QStringLiteral("< 1 мин"), 60);
    BitBtn3 = AddFixedButton(GroupBox5, nav, QStringLiteral("< 1 сек"), 60);
    BitBtn4 = AddFixedButton(GroupBox5, nav, QStringLiteral("< 1 кадр"), 60);
    BitBtn5 = AddFixedButton(GroupBox5, nav, QStringLiteral(">"), 60);
    BitBtn6 = AddFixedButton(GroupBox5, nav, QStringLiteral("1 кадр >"), 60);
    BitBtn7 = AddFixedButton(GroupBox5, nav, QStringLiteral("1 сек >"), 60);
    BitBtn8 = AddFixedButton(GroupBox5, nav, QStringLiteral("1 мин >"), 60);
    // The stretch keeps the navigation buttons packed to the left when the box is wider than they
    // need.
    nav->addStretch(1);
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(BitBtn1); }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(BitBtn2); }));
    connect(BitBtn3, &QPushButton::clicked, this, Guarded([this] { BitBtn3Click(BitBtn3); }));
    connect(BitBtn4, &QPushButton::clicked, this, Guarded([this] { BitBtn4Click(BitBtn4); }));
    connect(BitBtn5, &QPushButton::clicked, this, Guarded([this] { BitBtn5Click(BitBtn5); }));
    connect(BitBtn6, &QPushButton::clicked, this, Guarded([this] { BitBtn6Click(BitBtn6); }));
    connect(BitBtn7, &QPushButton::clicked, this, Guarded([this] { BitBtn7Click(BitBtn7); }));
    connect(BitBtn8, &QPushButton::clicked, this, Guarded([this] { BitBtn8Click(BitBtn8); }));

    GroupBox3 = addGroup(Panel1, strip, QStringLiteral("Громкость"), 100);
    TrackBar3 = new QSlider(Qt::Horizontal, GroupBox3);
    TrackBar3->setRange(0, 100);
    // Volume starts at full, 100 on the 0–100 bar.
    TrackBar3->setValue(100);
    layoutOf(GroupBox3)->addWidget(TrackBar3);
    connect(TrackBar3, &QSlider::valueChanged, this, Guarded([this] { TrackBar3Change(TrackBar3); }));
}

void TForm1::buildMenus() {
    QMenuBar *MainMenu1 = menuBar();

    QMenu *file = MainMenu1->addMenu(QStringLiteral("Файл"));
    N3 = AddMenuItem(file, QStringLiteral("Открыть"), QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addSeparator();
    N5 = AddMenuItem(file, QStringLiteral("Сохранить"), QKeySequence(Qt::CTRL | Qt::Key_S));
    GIF1 = AddMenuItem(file, QStringLiteral("Экспорт сцен в GIF"), QKeySequence(Qt::CTRL | Qt::Key_G));
    SQLite1 = AddMenuItem(file, QStringLiteral("Экспорт сцен в SQLite"), QKeySequence(Qt::CTRL | Qt::Key_L));
    file->addSeparator();
    N7 = AddMenuItem(file, QStringLiteral("Выход"), {});
    connect(N3, &QAction::triggered, this, Guarded([this] { N3Click(N3); }));
    connect(N5, &QAction::triggered, this, Guarded([this] { N5Click(N5); }));
    connect(GIF1, &QAction::triggered, this, Guarded([this] { GIF1Click(GIF1); }));
    connect(SQLite1, &QAction::triggered, this, Guarded([this] { SQLite1Click(SQLite1); }));
    connect(N7, &QAction::triggered, this, Guarded([this] { N7Click(N7); }));

    QMenu *marking = MainMenu1->addMenu(QStringLiteral("Выделение"));
    QAction *start = AddMenuItem(marking, QStringLiteral("Начало"), QKeySequence(Qt::CTRL | Qt::Key_B));
    // Ctrl+E is one of the keys a line edit claims for itself; MenuKeysFirst hands it back to this
    // item.
    QAction *end = AddMenuItem(marking, QStringLiteral("Конец"), QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(start, &QAction::triggered, this, Guarded([this, start] { BitBtn10Click(start); }));
    connect(end, &QAction::triggered, this, Guarded([this, end] { BitBtn11Click(end); }));

    QMenu *navigation = MainMenu1->addMenu(QStringLiteral("Навигация"));
    struct Item {
        const char *caption;
        QKeySequence shortcut;
        void (TForm1::*handler)(QObject *);
        bool separatorAfter;
    };
    // Each row gives a caption, a key, a handler and whether a separator follows; the loop builds
    // the items in this order.
    const Item items[] = {
        {"Назад на 1 минуту", QKeySequence(Qt::Key_F2), &TForm1::BitBtn2Click, false},
        {"Назад на 1 секунду", QKeySequence(Qt::Key_F3), &TForm1::BitBtn3Click, false},
        {"Назад на 1 кадр", QKeySequence(Qt::Key_F4), &TForm1::BitBtn4Click, true},
        {"Вперёд на 1 кадр", QKeySequence(Qt::Key_F5), &TForm1::BitBtn6Click, false},
        {"Впрерёд на 1 секунду", QKeySequence(Qt::Key_F6), &TForm1::BitBtn7Click, false},
        {"Вперёд на 1 минуту", QKeySequence(Qt::Key_F7), &TForm1::BitBtn8Click, true},
        {"Воспроизведение", QKeySequence(Qt::CTRL | Qt::Key_P), &TForm1::BitBtn5Click, true},
        {"Перемотать на начало", QKeySequence(Qt::CTRL | Qt::Key_R), &TForm1::BitBtn1Click, false},
    };
    for (const Item &item : items) {
        QAction *action = AddMenuItem(navigation, QString::fromUtf8(item.caption), item.shortcut);
        const auto handler = item.handler;
        connect(action, &QAction::triggered, this, Guarded(this, handler, action));
        // The play/pause item is found by its handler rather than its caption and is kept in N22.
        if (handler == &TForm1::BitBtn5Click) N22 = action;
        if (item.separatorAfter) navigation->addSeparator();
    }

    QMenu *help = MainMenu1->addMenu(QStringLiteral("Помощь"));
    N8 = AddMenuItem(help, QStringLiteral("Справка"), QKeySequence(Qt::Key_F1));
    help->addSeparator();
    N10 = AddMenuItem(help, QStringLiteral("Сетевая справка (обновляется)"), QKeySequence(Qt::SHIFT | Qt::Key_F1));
    help->addSeparator();
    N12 = AddMenuItem(help, QStringLiteral("О программе"), QKeySequence(Qt::CTRL | Qt::Key_F1));
    connect(N8, &QAction::triggered, this, Guarded([this] { N8Click(N8); }));
    connect(N10, &QAction::triggered, this, Guarded([this] { N10Click(N10); }));
    connect(N12, &QAction::triggered, this, Guarded([this] { N12Click(N12); }));
}

void TForm1::buildPopupMenus() {
    PopupMenu2 = new QMenu(this);
    PopupMenu2->addAction(QStringLiteral("Обновить"));
    // With CustomContextMenu, Panel3 reports right clicks in its own coordinates, which are mapped
    // to global ones before the menu pops up.
    Panel3->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel3, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint &at) { PopupMenu2->popup(Panel3->mapToGlobal(at)); }));

    // The playback popup is built here but attached to no control.
    PopupMenu1 = new QMenu(this);
    const struct {
        const char *caption;
        void (TForm1::*handler)(QObject *);
    } items[] = {{"Play", &TForm1::Play1Click},
                 {"Pause", &TForm1::Pause1Click},
                 {"Open", &TForm1::Open1Click},
                 {"Close", &TForm1::Close1Click},
                 {"Stop", &TForm1::Stop1Click}};
    for (const auto &item : items) {
        QAction *action = PopupMenu1->addAction(QString::fromLatin1(item.caption));
        const auto handler = item.handler;
        connect(action, &QAction::triggered, this, Guarded(this, handler, action));
    }
}

UnicodeString TForm1::OpenDialog1FileName() const { return OpenDialog1->FileName; }

void TForm1::N3Click(QObject *) {
    // The dialog's chosen name and file list are saved so they can be put back if the scene table
    // rejects the new document.
    const UnicodeString previous = OpenDialog1->FileName;
    const QStringList previousFiles = OpenDialog1->Files;
    // A cancelled dialog changes nothing.
    if (!OpenDialog1->Execute()) return;
    // A scene document the reader rejects throws here, and the video is not opened. The video
    // that plays on stays the current one: its name is what the save and the exports write to,
    // and the rejected document must not be overwritten with the other video's scenes.
    try {
        Form3->Open1Click(nullptr);
    } catch (...) {
        OpenDialog1->FileName = previous;
        OpenDialog1->Files = previousFiles;
        // The exception is rethrown so the caller's handler still reports it after the restore.
        throw;
    }
    // The table is shown and playback is built only after the scene document has been accepted.
    Form3->show();
    Open1Click(nullptr);
    // The first open since start builds the graph twice.
    if (!INITIALIZED) {
        Open1Click(nullptr);
        INITIALIZED = true;
    }
}

void TForm1::N5Click(QObject *) { Form3->Save1Click(nullptr); }

void TForm1::GIF1Click(QObject *) {
    // Both exports need an open video; without one these items do nothing.
    if (OPENED) Form4->exec();
}

void TForm1::SQLite1Click(QObject *) {
    if (OPENED) Form5->exec();
}

void TForm1::N7Click(QObject *) {
    // When Application() is null, "Выход" does nothing.
    if (Application()) Application()->Terminate();
}

// The help file is expected in the program directory.
void TForm1::N8Click(QObject *) { ShellOpen(CurPath + QStringLiteral("/Episodra.chm")); }

void TForm1::N10Click(QObject *) {
    // The local page is passed as a file URL for the shell to open.
    ShellOpen(QUrl::fromLocalFile(CurPath + QStringLiteral("/Episodra-help.html")).toString());
}

// The About box is not built yet.
void TForm1::N12Click(QObject *) { AboutBox->exec(); }

void TForm1::Close1Click(QObject *) {}

// Each resize restarts Timer2, so the video is refitted once, 2000 ms after the last resize rather
// than on every step of a drag.
void TForm1::FormResize(QObject *) { media::RestartFitTimer(Timer2); }

void TForm1::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    FormResize(this);
}

}  // namespace episodra
