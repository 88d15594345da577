// The main window's layout, its start-up as running copy or later start, the hand-over reader
// and the close.
#include "tabs/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdio>
#include <utility>

#include "platform/files/FileNames.h"
#include "platform/kernel/Foreground.h"
#include "platform/kernel/KernelObjects.h"
#include "platform/text/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TOpenDialog.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TStatusBar.h"
#include "platform/ui/WindowLook.h"
#include "tabs/Globals.h"
#include "tabs/HandOver.h"
#include "tabs/KeyPositions.h"
#include "tabs/PlaybackNumbers.h"
#include "platform/text/FloatText.h"
#include "tabs/TTabControl.h"
#include "tabs/TabsFile.h"

namespace flipdeck {

TForm1::TForm1(QWidget *owner, const QStringList &arguments, const UnicodeString &programFolder)
    : QMainWindow(owner) {
    const StartRequest request = ParseCommandLine(arguments);
    INSTANCE = request.instance;

    // The start claimed the instance before the window was made (ClaimOrHandOver); a window
    // made without that claim claims it here.
    if (!hMutex) {
        hMutex = CreateMutex(nullptr, true, MutexName(INSTANCE));
        if (hMutex && GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(hMutex);
            hMutex = nullptr;
            throw Exception(QStringLiteral("Flipdeck [") + INSTANCE + QStringLiteral("] уже запущен."));
        }
    }
    if (!hMutex) {
        // Without the mutex a later start could not find this copy and would become a second
        // one: better no window than two that overwrite each other's tabs file.
        throw Exception(QStringLiteral("Flipdeck [") + INSTANCE +
                        QStringLiteral("]: нет личной папки пользователя для объектов экземпляра."));
    }
    // Its creation handle stays open as long as this window: the block lives with it.
    if (!hDataBlock)
        hDataBlock = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                       static_cast<DWORD>(kHandOverBytes), BlockName(INSTANCE));

    Form1 = this;
    CURRENT = 0;
    ELEMENTS = 0;
    OPENED = false;
    WHEEL_BUSY = false;
    CurPath = programFolder;
    while (CurPath.size() > 1 && CurPath.endsWith(u'/')) CurPath.chop(1);

    buildControls();
    buildMenus();

    Defaulttabs1Click(this);
    Readdatafile1Click(this);
    applyCommandLine(request);
    Fillfileslist1Click(this);

    Timer1->start();
    Timer2->start();
    saveWhilePlaying_->start();
}

void TForm1::TabsChanged() {
    // Not restarted by further changes: a busy user still has them written within seconds.
    if (!closed_ && !saveSoon_->isActive()) saveSoon_->start();
}

void TForm1::saveInPassing() {
    if (closed_) return;
    // Also when the write fails: it is tried again by the clock, not at every tick.
    const bool loaded = CURRENT >= 0 && CURRENT < ELEMENTS;
    savedPath_ = loaded ? StringGrid1.Cell(1, CURRENT) : UnicodeString();
    savedSecond_ = loaded ? RecordNumber(StringGrid1.Cell(5, CURRENT), 0) : 0;
    try {
        Savedatafile1Click(this);
        saveFailing_ = false;
    } catch (const Exception &e) {
        // Said once, not every few seconds; the close tries again and says it again.
        if (!saveFailing_) ShowErrorMessage(e.Message);
        saveFailing_ = true;
    }
}

TForm1::~TForm1() {
    qApp->removeEventFilter(this);
    Stop1Click(this);
    // The process ends with its window; what it still holds goes with it.
    for (HANDLE *h : {&hMutex, &hDataBlock}) {
        if (*h) CloseHandle(*h);
        *h = nullptr;
    }
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::buildControls() {
    setWindowTitle(QStringLiteral("Flipdeck"));
    SetWindowFont(this, QStringLiteral("Tahoma"), 8);
    resize(985, 512);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    TabControl2 = new TTabControl(TTabControl::Edge::Bottom, central);
    TabControl1 = new TTabControl(TTabControl::Edge::Top, TabControl2->Page());
    auto *groupPage = new QVBoxLayout(TabControl2->Page());
    groupPage->setContentsMargins(0, 0, 0, 0);
    groupPage->addWidget(TabControl1);
    Panel1 = new QWidget(TabControl1->Page());
    auto *moviePage = new QVBoxLayout(TabControl1->Page());
    moviePage->setContentsMargins(0, 0, 0, 0);
    moviePage->addWidget(Panel1);
    auto *caption = new QLabel(QStringLiteral("Movie will be playing here"), Panel1);
    caption->setAlignment(Qt::AlignCenter);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addWidget(caption);
    Panel1->hide();

    ProgressBar1 = new TProgressBar(central);
    ProgressBar1->setFixedHeight(17);
    StatusBar1 = new TStatusBar(central);
    StatusBar1->setFixedHeight(19);
    const int widths[] = {250, 250, 230, 120, 120, 50};
    for (int i = 0; i < 6; ++i) StatusBar1->AddPanel(widths[i], i < 5 ? Qt::AlignCenter : Qt::AlignLeft);
    column->addWidget(TabControl2, 1);
    column->addWidget(ProgressBar1);
    column->addWidget(StatusBar1);

    Edit1 = new QLineEdit(central);
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->hide();

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->MultiSelect = true;
    OpenDialog1->Filter = QStringLiteral(
        "Video files|*.avi; *.mpg; *.mpeg; *.vob; *.mp4; *.mkv; *.mov; *.flv; *.ogv; *.webm|All files|*.*|"
        "AVI|*.avi|Mpeg|*.mpg; *.mpeg; *.vob|MP4|*.mp4|MKV|*.mkv|MOV|*.mov|Flash video|*.flv|OGV|*.ogv|WebM|*.webm");

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(Timer1); }));
    Timer2 = new QTimer(this);
    Timer2->setInterval(1000);
    // The reader runs from a call of its own: a message that one request shows (a modal box,
    // with its own event loop) then keeps neither this clock from ticking nor the later starts
    // from handing over; what comes meanwhile is taken at once and applied after it.
    connect(Timer2, &QTimer::timeout, this, [this] {
        QTimer::singleShot(0, this, Guarded([this] { Timer2Timer(Timer2); }));
    });
    // The tabs file is also written while the program runs, so that a crash or a power cut
    // loses little: a few seconds after a change, and every minute while a movie plays.
    saveSoon_ = new QTimer(this);
    saveSoon_->setSingleShot(true);
    saveSoon_->setInterval(kSaveAfterChangeMs);
    connect(saveSoon_, &QTimer::timeout, this, Guarded([this] { saveInPassing(); }));
    saveWhilePlaying_ = new QTimer(this);
    saveWhilePlaying_->setInterval(kSaveWhilePlayingMs);
    connect(saveWhilePlaying_, &QTimer::timeout, this, Guarded([this] {
                if (OPENED) saveInPassing();
            }));

    TabControl1->OnChanging = [] { return true; };
    connect(TabControl1, &TTabControl::Change, this, Guarded([this] { TabControl1Change(TabControl1); }));
    connect(TabControl1, &TTabControl::MouseDown, this, Guarded([this](Qt::MouseButton b, QPoint p) {
                TabControl1MouseDown(b, p);
            }));
    // Asked inside the tab control's mouse press: a handler that throws refuses the change.
    TabControl2->OnChanging = [this] {
        bool allowed = false;
        CallHandler([&] { allowed = TabControl2Changing(TabControl2); });
        return allowed;
    };
    connect(TabControl2, &TTabControl::Change, this, Guarded([this] { TabControl2Change(TabControl2); }));
    TabControl2->SetAcceptsTabDrops(true);
    connect(TabControl2, &TTabControl::DragDrop, this,
            Guarded([this](QPoint p) { TabControl2DragDrop(p); }));
    connect(ProgressBar1, &TProgressBar::MouseDown, this,
            Guarded([this](Qt::MouseButton b, int x, int y) { ProgressBar1MouseDown(b, x, y); }));
    connect(ProgressBar1, &TProgressBar::MouseMove, this,
            Guarded([this](int x, int y) { ProgressBar1MouseMove(x, y); }));

    // One filter over the whole application sees every event of the window's controls (the
    // rename box, the status strip) and the window's own keys and wheel turns; a filter on a
    // control as well would handle its events twice.
    qApp->installEventFilter(this);
}

void TForm1::buildMenus() {
    const auto item = [this](QMenu *menu, const QString &text, void (TForm1::*handler)(QObject *),
                             const QKeySequence &shortcut = {}) {
        QAction *a = AddWindowMenuItem(this, menu, text, shortcut);
        connect(a, &QAction::triggered, this, Guarded(this, handler, a));
        return a;
    };

    PopupMenu1 = new QMenu(this);
    Open1 = item(PopupMenu1, QStringLiteral("Открыть"), &TForm1::Open1Click, QKeySequence(Qt::CTRL | Qt::Key_O));
    PopupMenu1->addSeparator();
    Play1 = item(PopupMenu1, QStringLiteral("Воспроизведение"), &TForm1::Play1Click);
    PopupMenu1->addSeparator();
    pause1 = item(PopupMenu1, QStringLiteral("Пауза"), &TForm1::pause1Click);
    PopupMenu1->addSeparator();
    Rewind1 = item(PopupMenu1, QStringLiteral("Перемотать"), &TForm1::Rewind1Click, QKeySequence(Qt::CTRL | Qt::Key_R));
    PopupMenu1->addSeparator();
    Previousmovie1 = item(PopupMenu1, QStringLiteral("Предыдущий"), &TForm1::Previousmovie1Click,
                          QKeySequence(Qt::CTRL | Qt::Key_P));
    Nextmovie1 = item(PopupMenu1, QStringLiteral("Следующий"), &TForm1::Nextmovie1Click, QKeySequence(Qt::CTRL | Qt::Key_N));
    PopupMenu1->addSeparator();
    Help1 = item(PopupMenu1, QStringLiteral("Справка"), &TForm1::Help1Click, QKeySequence(Qt::Key_F1));
    PopupMenu1->addSeparator();
    About1 = item(PopupMenu1, QStringLiteral("О программе"), &TForm1::About1Click);

    PopupMenu3 = new QMenu(this);
    item(PopupMenu3, QStringLiteral("Закрыть"), &TForm1::Close2Click);
    PopupMenu3->addSeparator();
    item(PopupMenu3, QStringLiteral("Закрыть вкладки справа"), &TForm1::Closetabstotheright1Click);
    PopupMenu3->addSeparator();
    item(PopupMenu3, QStringLiteral("Закрыть все фильмы на этой вкладке"), &TForm1::Closeall2Click);
    PopupMenu3->addSeparator();
    item(PopupMenu3, QStringLiteral("Закрыть все фильмы на всех вкладках"), &TForm1::Closeallatalltabs1Click);

    PopupMenu4 = new QMenu(this);
    item(PopupMenu4, QStringLiteral("Новая вкладка"), &TForm1::Add1Click);
    PopupMenu4->addSeparator();
    item(PopupMenu4, QStringLiteral("Переименовать"), &TForm1::Rename1Click);
    PopupMenu4->addSeparator();
    item(PopupMenu4, QStringLiteral("Закрыть текущую вкладку"), &TForm1::Delete1Click);
    item(PopupMenu4, QStringLiteral("Закрыть вкладки справа"), &TForm1::Closetabstotheright2Click);
    item(PopupMenu4, QStringLiteral("Закрыть все вкладки"), &TForm1::Deleteall1Click);
    PopupMenu4->addSeparator();
    item(PopupMenu4, QStringLiteral("Значения по умолчанию"), &TForm1::Init2Click);

    const auto popup = [](QWidget *w, QMenu *menu) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(w, &QWidget::customContextMenuRequested, menu,
                         Guarded([w, menu](QPoint p) { menu->popup(w->mapToGlobal(p)); }));
    };
    popup(this, PopupMenu1);
    popup(Panel1, PopupMenu1);
    popup(TabControl1, PopupMenu3);
    popup(TabControl2, PopupMenu4);
}

void TForm1::applyCommandLine(const StartRequest &request) {
    // Every value given is kept in the tabs file, whose lines end at CR and LF and fields at TAB.
    for (const UnicodeString &name : {request.hasGroup ? request.group : UnicodeString(),
                                      request.hasMovie ? request.movie : UnicodeString(), request.speed,
                                      request.volume, request.position}) {
        if (!FitsTabsFile(name)) {
            ShowMessage(UnfitNameMessage(name));
            return;
        }
    }
    if (request.hasGroup) {
        int tab = findGroupTab(request.group, true);
        if (tab < 0) tab = appendGroupTab(request.group);
        // A full tab set takes the movie into the ungrouped group.
        TabControl2->SetTabIndex(tab < 0 ? 0 : tab);
    }
    if (!request.hasMovie) return;
    const UnicodeString group = selectedGroup();
    int row = -1;
    for (int r = 0; r < ELEMENTS && row < 0; ++r)
        if (UserLocale().toUpper(StringGrid1.Cell(1, r)) == UserLocale().toUpper(request.movie)) row = r;
    if (row < 0) {
        row = StringGrid1.Append();
        syncElements();
    }
    const UnicodeString cells[kRecordColumns] = {group, request.movie, {}, {}, {},
                                                 request.position, request.speed, request.volume};
    for (int c = 0; c < kRecordColumns; ++c) StringGrid1.SetCell(c, row, cells[c]);
    const int g = TabControl2->TabIndex();
    int before = 0;
    for (int r = 0; r < row; ++r)
        if (StringGrid1.Cell(0, r) == group) ++before;
    CURRENTS[g] = before;
}

namespace {
// A later start sends its movie's full path: a relative one, from some other writer of the
// block, names no file of this copy's folder.
bool handedOverFileExists(const UnicodeString &path) { return path.startsWith(u'/') && IsExistingFile(path); }
}  // namespace

void TForm1::Timer2Timer(QObject *) {
    if (closed_) return;
    const UnicodeString text = TakeHandedOverRequest(INSTANCE);
    if (!text.isEmpty()) handedOver_ << text;
    if (applyingHandOver_) return;
    applyingHandOver_ = true;
    try {
        while (!handedOver_.isEmpty() && !closed_) applyHandOver(handedOver_.takeFirst());
    } catch (...) {
        applyingHandOver_ = false;
        throw;
    }
    applyingHandOver_ = false;
}

void TForm1::applyHandOver(const UnicodeString &text) {
    const HandOverRequest request = ParseRequest(text);
    for (const UnicodeString &name : {request.group, request.path}) {
        if (!FitsTabsFile(name)) {
            ShowMessage(UnfitNameMessage(name));
            return;
        }
    }
    if (!handedOverFileExists(request.path)) {
        ShowMessage(QStringLiteral("File not found: ") + ShownFileName(request.path));
        return;
    }
    int row = -1;
    const int tab = recordHandOver(request, row);
    Stop1Click(this);
    CURRENTS[tab] = GetTabNumber(row);
    if (!Edit1->isHidden()) Edit1->hide();  // the rename of the tab being left is given up
    TabControl2->SetTabIndex(tab);
    Fillfileslist1Click(this);
    TabsChanged();
    BringWindowToForeground(windowHandle());
}

int TForm1::recordHandOver(const HandOverRequest &request, int &row) {
    int tab = findGroupTab(request.group, false);
    if (tab < 0) tab = appendGroupTab(request.group);
    if (tab < 0) tab = 0;  // the tab set is full: the movie joins the ungrouped group
    const UnicodeString group = TabControl2->Tab(tab);

    row = StringGrid1.FindPath(request.path);
    if (row < 0) {
        row = StringGrid1.Append();
        syncElements();
    }
    StringGrid1.SetCell(0, row, group);
    StringGrid1.SetCell(1, row, request.path);
    StringGrid1.SetCell(5, row, request.position);
    StringGrid1.SetCell(6, row, request.speed);
    StringGrid1.SetCell(7, row, request.volume);
    return tab;
}

void TForm1::FormCloseQuery(QObject *, bool &CanClose) {
    CanClose = true;
    // Written here for the last time: once the mutex is released a new copy may own the file.
    closed_ = true;
    // Nor does it take requests any more: they are the next copy's.
    Timer2->stop();
    // The window closes all the same when this fails; the previous tabs file is left as it was.
    // A close asked for by a request to end does not say again what a box said already.
    saveForTheEnd(!(endRequested_ && saveFailing_));
    // The block goes first, then the mutex: a start that finds no mutex creates a block of its
    // own, and the end of this process can never remove the name of a block another copy uses.
    if (hDataBlock) {
        CloseHandle(hDataBlock);
        hDataBlock = nullptr;
    }
    // Released and closed: once the window is gone a new start becomes the running copy
    // (and reads the file just written) instead of handing over to a copy that no longer reads.
    if (hMutex) {
        ReleaseMutex(hMutex);
        CloseHandle(hMutex);
        hMutex = nullptr;
    }
}

void TForm1::saveForTheEnd(bool sayInABox) {
    // Written here, and not by the clocks after it: a failure of theirs would show a box.
    saveSoon_->stop();
    saveWhilePlaying_->stop();
    // The requests taken while a message was shown and not played yet are kept in the file.
    recordTakenHandOvers();
    try {
        Savedatafile1Click(this);
    } catch (const Exception &e) {
        if (sayInABox)
            ShowErrorMessage(e.Message);
        else
            std::fprintf(stderr, "%s\n", e.Message.toLocal8Bit().constData());
    }
}

void TForm1::recordTakenHandOvers() {
    for (const UnicodeString &text : std::exchange(handedOver_, {})) {
        const HandOverRequest request = ParseRequest(text);
        int row = -1;
        if (FitsTabsFile(request.group) && FitsTabsFile(request.path) && handedOverFileExists(request.path))
            recordHandOver(request, row);
    }
}

void TForm1::EndOnRequest() {
    if (closed_ || endRequested_) return;
    endRequested_ = true;
    // No box over the box: the close after it says a failure.
    if (MessageBoxIsOpen()) saveForTheEnd(false);
    WhenNoMessageBoxIsOpen([window = QPointer<TForm1>(this)] {
        if (window) window->close();
    });
}

void TForm1::closeEvent(QCloseEvent *event) {
    bool canClose = true;
    CallHandler([&] { FormCloseQuery(this, canClose); });
    event->setAccepted(canClose);
}

void TForm1::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    CallHandler([this] { FormResize(this); });
}

bool TForm1::insideThisWindow(QObject *object) const {
    auto *w = qobject_cast<QWidget *>(object);
    return w && w->window() == this;
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    // The handlers run inside Qt's event delivery: what they throw is shown here.
    bool taken = false;
    CallHandler([&] { taken = dispatchEvent(watched, event); });
    return taken || QMainWindow::eventFilter(watched, event);
}

bool TForm1::dispatchEvent(QObject *watched, QEvent *event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) Edit1KeyDown(key);
    }
    if (watched == Edit1 && event->type() == QEvent::FocusOut) {
        // Leaving the box for another control commits; a menu or another window does not.
        const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) Edit1Exit(Edit1);
    }
    if (watched == Panel1 && event->type() == QEvent::Resize) FormResize(Panel1);  // the video follows its panel
    if (!insideThisWindow(watched)) return false;
    // Keys and wheel turns that no control took arrive at the window itself. The rename box
    // takes every key it is given, so while it is shown none of these reach here.
    if (watched == this && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Space && ApplicationEvents1Message(k->key())) return true;
        const int letter = LetterOfKey(k->nativeScanCode(), k->key());
        if (letter) ApplicationEvents1ShortCut(letter);
    } else if (watched == this && event->type() == QEvent::Wheel) {
        auto *w = static_cast<QWheelEvent *>(event);
        const QPoint a = w->angleDelta();
        bool handled = false;
        FormMouseWheel(w->modifiers(), a.y() != 0 ? a.y() : a.x(), handled);
        if (handled) return true;
    }
    return false;
}

bool BringWindowToForeground(QWindow *window) {
    if (!IsWindow(window)) return false;
    // Raised above every other window while it asks for the focus, then back among them.
    SetWindowTopmost(window, true);
    (void)GetForegroundWindow();
    constexpr int kAttempts = 10;
    bool done = false;
    for (int attempt = 0; attempt < kAttempts && !done; ++attempt) done = SetForegroundWindow(window, 50);
    SetWindowTopmost(window, false);
    return done;
}

}  // namespace flipdeck
