/*
 * Builds the main window: a tab control with a file list, a grid page and a single-view page, a
 * five-panel status bar, the menus and a 200 ms timer. The order of steps in the constructor
 * matters. The pages must exist before buildMenus sets their button icons. The preset menus must
 * exist before connectControls attaches them. Panel1 must exist before the cell loop is made.
 * Every handler runs through Guarded or CallHandler. Tab changes made by the user are told apart
 * from the program's own through pageChangeByCode_.
 */
#include "grid/MainWindow.h"

#include <QActionGroup>
#include <algorithm>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <tuple>

#include "grid/CellLoop.h"
#include "grid/CellRegroup.h"
#include "grid/Globals.h"
#include "platform/ui/Application.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TStatusBar.h"
#include "platform/ui/WindowLook.h"

namespace tessaly {

// Set by the constructor; the destructor clears it only while it still points at that window.
TForm1 *Form1 = nullptr;
TAboutBox *AboutBox = nullptr;

namespace {
// Shared by both control bar rows and by the file page's button panel, so all three rows have the
// same height.
constexpr int BarHeight = 41;

// A height of 35 pixels fits inside the 41-pixel bar rows.
QPushButton *makeButton(const QString &caption, int width, QWidget *parent) {
    auto *b = new QPushButton(caption, parent);
    b->setFixedSize(width, 35);
    return b;
}

// A page step of 1 makes each click beside the handle move the bar one notch.
QSlider *makeBar(int minimum, int maximum, int tick) {
    auto *s = new QSlider(Qt::Horizontal);
    s->setRange(minimum, maximum);
    s->setTickInterval(tick);
    s->setTickPosition(QSlider::TicksBelow);
    s->setPageStep(1);
    return s;
}

QGroupBox *makeBarGroup(const QString &caption, QSlider *bar) {
    auto *g = new QGroupBox(caption);
    // 100 pixels, or what the widest caption needs in this font ("Громкость: 100" must not
    // read as 10).
    g->setFixedWidth(std::max(100, g->fontMetrics().horizontalAdvance(QStringLiteral("Громкость: 100")) + 24));
    auto *l = new QVBoxLayout(g);
    l->setContentsMargins(4, 0, 4, 0);
    l->addWidget(bar);
    return g;
}

// A bar row of the grid and video pages: volume, speed, position, play, pause; returned as
// (bar, volume group, speed group, volume bar, speed bar, position bar, play, pause).
std::tuple<QWidget *, QGroupBox *, QGroupBox *, QSlider *, QSlider *, TProgressBar *, QPushButton *, QPushButton *>
makeControlBar() {
    // The bar starts at 0 inside its range, so no valueChanged fires here, and the caption stays
    // without a number until the bar moves.
    QSlider *volume = makeBar(0, 100, 10);
    // -9 and 6 are the same values that the Minimum and Maximum preset items set, and 0 is the one
    // that Normal sets.
    QSlider *speed = makeBar(-9, 6, 1);
    QGroupBox *volumeBox = makeBarGroup(QStringLiteral("Громкость:"), volume);
    QGroupBox *speedBox = makeBarGroup(QStringLiteral("Скорость: 1"), speed);
    auto *position = new TProgressBar;
    QPushButton *play = makeButton(QStringLiteral("Играть"), 100, nullptr);
    QPushButton *pause = makeButton(QStringLiteral("Пауза"), 100, nullptr);
    auto *bar = new QWidget;
    bar->setFixedHeight(BarHeight);
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(3);
    l->addWidget(volumeBox);
    l->addWidget(speedBox);
    auto *positionBox = new QWidget;
    auto *pl = new QVBoxLayout(positionBox);
    pl->setContentsMargins(3, 9, 3, 9);
    pl->addWidget(position);
    // 1000 steps: ProgressBar1MouseDown maps a click to this range through Max().
    position->SetMax(1000);
    // A stretch factor of 1 gives the position bar all the width left after the fixed-width groups
    // and buttons.
    l->addWidget(positionBox, 1);
    l->addWidget(play);
    l->addWidget(pause);
    // The order of this tuple must match the std::tie in buildGridPage and buildVideoPage, or the
    // members get swapped widgets.
    return {bar, volumeBox, speedBox, volume, speed, position, play, pause};
}

// A playback page: its picture panel above its bar row.
QWidget *makePlaybackPage(QWidget *picture, QWidget *bar) {
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The picture takes all the spare height; the bar keeps its fixed 41 pixels.
    l->addWidget(picture, 1);
    l->addWidget(bar);
    return page;
}

// Resizes of the picture panels lay the pictures out again.
class ResizeWatcher : public QObject {
public:
    ResizeWatcher(QObject *parent, std::function<void()> onResize) : QObject(parent), onResize_(std::move(onResize)) {}
    // The event is passed on to the base filter, so the panel still gets its own resize.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Resize) CallHandler(onResize_);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onResize_;
};

QWidget *makePicturePanel(const char *name) {
    auto *p = new QWidget;
    p->setObjectName(QLatin1String(name));
    p->setAttribute(Qt::WA_StyledBackground);
    // Because the selector names the object, only that panel is painted black; its children, such
    // as Panel3 inside Panel6, do not get the rule.
    p->setStyleSheet(QStringLiteral("QWidget#%1 { background: #000000; }").arg(QLatin1String(name)));
    return p;
}
}  // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent) {
    Form1 = this;
    // A 3x3 grid by default, which matches N3x31 being checked in buildMenus.
    COLS = 3;
    ROWS = 3;
    ITEMS = 9;
    // The help menu items build their file paths from CurPath.
    CurPath = TApplication::ProgramDirectory();

    setWindowTitle(QStringLiteral("Tessaly"));
    SetWindowFont(this, QStringLiteral("Tahoma"), 8);

    auto *central = new QWidget(this);
    auto *cl = new QVBoxLayout(central);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);
    PageControl1 = new QTabWidget(central);
    cl->addWidget(PageControl1, 1);
    StatusBar1 = new TStatusBar(central);
    // Five panels. The code shown writes panel 0 with the file counter, panel 2 with the video
    // format and panel 3 with the duration; Stop1Click clears panels 1 and 3.
    for (int w : {90, 250, 180, 250, 200}) StatusBar1->AddPanel(w, Qt::AlignCenter);
    cl->addWidget(StatusBar1);
    setCentralWidget(central);

    buildFilesPage();
    buildGridPage();
    buildVideoPage();
    buildMenus();

    regroup_ = new CellRegroup(this);
    // Built after the pages because the loop is handed Panel1.
    loop_ = new CellLoop(regroup_, Panel1, this);
    Timer1 = new QTimer(this);
    Timer1->setInterval(200);

    // The default dialog. Cancelling returns false and leaves files untouched.
    OpenDialog1 = [this](QStringList &files) {
        QFileDialog dialog(this);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        if (dialog.exec() != QDialog::Accepted) return false;
        files = dialog.selectedFiles();
        return true;
    };

    // Comes after buildMenus because the context menus of the bars refer to PopupMenu2 to
    // PopupMenu4.
    connectControls();
    PageControl1->setCurrentIndex(0);
    // Set again here, so the page-change lambda measures the first user switch from page 0.
    activePage_ = 0;

    // 481 pixels for the client area, plus whatever height the menu bar takes in this style.
    resize(800, 481 + menuBar()->sizeHint().height());
    if (QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Centres the window in the screen's available area, leaving out taskbars.
        move(area.center() - rect().center());
    }
    // Started last, so the first tick finds every widget and helper built.
    Timer1->start();
}

TForm1::~TForm1() {
    // The engine's threads must not outlive the windows they draw into.
    Timer1->stop();
    // Stop1Click closes the grid and, through Closeone1Click, the single view too. Stopping the
    // timer first keeps a tick from polling during this teardown.
    Stop1Click(this);
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::buildFilesPage() {
    TabSheet1 = new QWidget;
    auto *l = new QVBoxLayout(TabSheet1);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *listHolder = new QVBoxLayout;
    listHolder->setContentsMargins(3, 3, 3, 3);
    ListBox1 = new QListWidget;
    // Extended selection lets BitBtn6Click delete several files at once.
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listHolder->addWidget(ListBox1);
    l->addLayout(listHolder, 1);
    Panel5 = new QWidget;
    Panel5->setFixedHeight(BarHeight);
    auto *bl = new QHBoxLayout(Panel5);
    bl->setContentsMargins(3, 3, 3, 3);
    bl->addStretch(1);
    BitBtn5 = makeButton(QStringLiteral("Открыть"), 100, Panel5);
    BitBtn6 = makeButton(QStringLiteral("Удалить"), 100, Panel5);
    BitBtn7 = makeButton(QStringLiteral("Очистить список"), 120, Panel5);
    // Fonts here are wider than the design's: the long caption gets the room it needs.
    BitBtn7->setFixedWidth(std::max(120, BitBtn7->fontMetrics().horizontalAdvance(BitBtn7->text()) +
                                             BitBtn7->iconSize().width() + 32));
    bl->addWidget(BitBtn5);
    bl->addWidget(BitBtn6);
    bl->addWidget(BitBtn7);
    l->addWidget(Panel5);
    PageControl1->addTab(TabSheet1, QStringLiteral("Файлы"));
}

void TForm1::buildGridPage() {
    Panel1 = makePicturePanel("Panel1");
    // Fills the grid page members in the order that makeControlBar returns them.
    std::tie(Panel2, GroupBox1, GroupBox2, TrackBar1, TrackBar2, ProgressBar1, BitBtn1, BitBtn2) = makeControlBar();
    TabSheet2 = makePlaybackPage(Panel1, Panel2);
    PageControl1->addTab(TabSheet2, QStringLiteral("Таблица"));
}

void TForm1::buildVideoPage() {
    // Panel3 is placed by hand inside Panel6: its margins keep the video's aspect.
    Panel6 = makePicturePanel("Panel6");
    // Panel3 is a child of Panel6 but not in any layout; FormResize sets its geometry.
    Panel3 = new QWidget(Panel6);
    std::tie(Panel4, GroupBox3, GroupBox4, TrackBar3, TrackBar4, ProgressBar2, BitBtn3, BitBtn4) = makeControlBar();
    TabSheet3 = makePlaybackPage(Panel6, Panel4);
    PageControl1->addTab(TabSheet3, QStringLiteral("Видео"));
}

void TForm1::buildMenus() {
    QStyle *s = style();
    // The program's glyphs, in the order of its image list.
    const QIcon glyph[9] = {s->standardIcon(QStyle::SP_DialogOpenButton), s->standardIcon(QStyle::SP_TrashIcon),
                            s->standardIcon(QStyle::SP_DialogHelpButton), s->standardIcon(QStyle::SP_DriveNetIcon),
                            s->standardIcon(QStyle::SP_DialogResetButton), s->standardIcon(QStyle::SP_DialogCloseButton),
                            s->standardIcon(QStyle::SP_MessageBoxInformation), s->standardIcon(QStyle::SP_MediaPause),
                            s->standardIcon(QStyle::SP_MediaPlay)};
    // The glyph indexes are 0 open, 1 delete, 4 clear, 7 pause and 8 play; the menus below reuse
    // 0, 2, 3, 4, 5 and 6.
    BitBtn5->setIcon(glyph[0]);
    BitBtn6->setIcon(glyph[1]);
    BitBtn7->setIcon(glyph[4]);
    BitBtn2->setIcon(glyph[7]);
    BitBtn4->setIcon(glyph[7]);
    BitBtn1->setIcon(glyph[8]);
    BitBtn3->setIcon(glyph[8]);

    // A menu item whose handler gets the item as its sender.
    const auto item = [this](QMenu *menu, const QIcon &icon, const QString &caption,
                             void (TForm1::*handler)(QObject *)) {
        QAction *a = menu->addAction(icon, caption);
        // Guarded receives the action itself, so each handler's Sender is the menu item.
        connect(a, &QAction::triggered, this, Guarded(this, handler, a));
        return a;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    OpenItem = item(file, glyph[0], QStringLiteral("Открыть"), &TForm1::BitBtn5Click);
    file->addSeparator();
    ClearItem = item(file, glyph[4], QStringLiteral("Очистить список"), &TForm1::BitBtn7Click);
    file->addSeparator();
    Exit1 = item(file, glyph[5], QStringLiteral("Выход"), &TForm1::Exit1Click);

    QMenu *grid = menuBar()->addMenu(QStringLiteral("Таблица"));
    GridSizeGroup = new QActionGroup(this);
    // Exclusive, so checking one size unchecks the others; SetGridSize checks the chosen item too.
    GridSizeGroup->setExclusive(true);
    // Pointers to the members, so the loop below stores each new action in N2x21 to N6x61 at index
    // n - 2.
    QAction **items[] = {&N2x21, &N3x31, &N4x41, &N5x51, &N6x61};
    void (TForm1::*handlers[])(QObject *) = {&TForm1::N2x21Click, &TForm1::N3x31Click, &TForm1::N4x41Click,
                                             &TForm1::N5x51Click, &TForm1::N6x61Click};
    for (int n = 2; n <= 6; ++n) {
        // The caption reads "2x2" for n = 2, because both %1 are filled by the same argument.
        QAction *a = item(grid, {}, QStringLiteral("%1x%1").arg(n), handlers[n - 2]);
        a->setCheckable(true);
        GridSizeGroup->addAction(a);
        *items[n - 2] = a;
    }
    N3x31->setChecked(true);

    QMenu *help = menuBar()->addMenu(QStringLiteral("Помощь"));
    Manual1 = item(help, glyph[2], QStringLiteral("Справка"), &TForm1::Manual1Click);
    help->addSeparator();
    N11 = item(help, glyph[3], QStringLiteral("Сетевая справка"), &TForm1::N11Click);
    help->addSeparator();
    About1 = item(help, glyph[6], QStringLiteral("О программе"), &TForm1::About1Click);

    PopupMenu1 = new QMenu(this);
    item(PopupMenu1, {}, QStringLiteral("Play"), &TForm1::Play1Click);
    item(PopupMenu1, {}, QStringLiteral("Pause"), &TForm1::Pause1Click);
    item(PopupMenu1, {}, QStringLiteral("Stop"), &TForm1::Stop1Click);
    // MoveTo and Move one are added with no handler connected.
    PopupMenu1->addAction(QStringLiteral("MoveTo"));
    item(PopupMenu1, {}, QStringLiteral("Open"), &TForm1::Open2Click);
    item(PopupMenu1, {}, QStringLiteral("Rewind"), &TForm1::Rewind1Click);
    item(PopupMenu1, {}, QStringLiteral("Get coords"), &TForm1::Getcoords1Click);
    item(PopupMenu1, {}, QStringLiteral("Set coords"), &TForm1::Setcoords1Click);
    item(PopupMenu1, {}, QStringLiteral("Files info"), &TForm1::Filesinfo1Click);
    PopupMenu1->addSeparator();
    item(PopupMenu1, {}, QStringLiteral("Play one"), &TForm1::Playone1Click);
    item(PopupMenu1, {}, QStringLiteral("Pause one"), &TForm1::Pauseone1Click);
    item(PopupMenu1, {}, QStringLiteral("Open one"), &TForm1::Openone1Click);
    item(PopupMenu1, {}, QStringLiteral("Close one"), &TForm1::Closeone1Click);
    PopupMenu1->addAction(QStringLiteral("Move one"));
    item(PopupMenu1, {}, QStringLiteral("Rewind one"), &TForm1::Rewindone1Click);

    PopupMenu2 = new QMenu(this);
    // The volume presets set TrackBar1 to 0, 50 and 100. Through the mirroring of the volume bars,
    // the single view's bar follows.
    item(PopupMenu2, {}, QStringLiteral("Выключить"), &TForm1::Mute1Click);
    PopupMenu2->addSeparator();
    item(PopupMenu2, {}, QStringLiteral("Средняя"), &TForm1::Middle1Click);
    PopupMenu2->addSeparator();
    item(PopupMenu2, {}, QStringLiteral("Максимальная"), &TForm1::Maximum1Click);
    PopupMenu3 = new QMenu(this);
    item(PopupMenu3, {}, QStringLiteral("Минимальная"), &TForm1::Minimum1Click);
    PopupMenu3->addSeparator();
    item(PopupMenu3, {}, QStringLiteral("Обычная"), &TForm1::Normal1Click);
    PopupMenu3->addSeparator();
    item(PopupMenu3, {}, QStringLiteral("Максимальная"), &TForm1::Maximum2Click);
    PopupMenu4 = new QMenu(this);
    item(PopupMenu4, {}, QStringLiteral("Минимальная"), &TForm1::Minimum2Click);
    PopupMenu4->addSeparator();
    item(PopupMenu4, {}, QStringLiteral("Обычная"), &TForm1::Normal2Click);
    PopupMenu4->addSeparator();
    item(PopupMenu4, {}, QStringLiteral("Максимальная"), &TForm1::Maximum3Click);
}

void TForm1::connectControls() {
    connect(BitBtn5, &QPushButton::clicked, this, Guarded(this, &TForm1::BitBtn5Click, BitBtn5));
    connect(BitBtn6, &QPushButton::clicked, this, Guarded(this, &TForm1::BitBtn6Click, BitBtn6));
    connect(BitBtn7, &QPushButton::clicked, this, Guarded(this, &TForm1::BitBtn7Click, BitBtn7));
    connect(ListBox1, &QListWidget::itemClicked, this, Guarded(this, &TForm1::ListBox1Click, ListBox1));
    connect(ListBox1, &QListWidget::currentRowChanged, this, Guarded(this, &TForm1::ListBox1Click, ListBox1));
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, Guarded(this, &TForm1::ListBox1DblClick, ListBox1));
    connect(BitBtn1, &QPushButton::clicked, this, Guarded(this, &TForm1::Play1Click, BitBtn1));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded(this, &TForm1::Pause1Click, BitBtn2));
    connect(BitBtn3, &QPushButton::clicked, this, Guarded(this, &TForm1::Playone1Click, BitBtn3));
    connect(BitBtn4, &QPushButton::clicked, this, Guarded(this, &TForm1::Pauseone1Click, BitBtn4));
    connect(ProgressBar1, &TProgressBar::MouseDown, this,
            Guarded([this](Qt::MouseButton b, int x, int y) { ProgressBar1MouseDown(b, x, y); }));
    connect(ProgressBar2, &TProgressBar::MouseDown, this,
            Guarded([this](Qt::MouseButton b, int x, int y) { ProgressBar2MouseDown(b, x, y); }));
    connect(TrackBar1, &QSlider::valueChanged, this, Guarded(this, &TForm1::TrackBar1Change, TrackBar1));
    connect(TrackBar2, &QSlider::valueChanged, this, Guarded(this, &TForm1::TrackBar2Change, TrackBar2));
    connect(TrackBar3, &QSlider::valueChanged, this, Guarded(this, &TForm1::TrackBar3Change, TrackBar3));
    connect(TrackBar4, &QSlider::valueChanged, this, Guarded(this, &TForm1::TrackBar4Change, TrackBar4));
    connect(Timer1, &QTimer::timeout, this, Guarded(this, &TForm1::Timer1Timer, Timer1));

    // Each group box and its bar open the same preset menu. Both volume bars share PopupMenu2,
    // because they show the one system volume.
    const std::pair<QWidget *, QMenu *> presets[] = {{GroupBox1, PopupMenu2}, {TrackBar1, PopupMenu2},
                                                     {GroupBox2, PopupMenu3}, {TrackBar2, PopupMenu3},
                                                     {GroupBox3, PopupMenu2}, {TrackBar3, PopupMenu2},
                                                     {GroupBox4, PopupMenu4}, {TrackBar4, PopupMenu4}};
    for (const auto &[widget, menu] : presets) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, menu,
                Guarded([widget = widget, menu = menu](const QPoint &p) { menu->popup(widget->mapToGlobal(p)); }));
    }

    // Only a change the user makes counts as leaving a page; the program's own do not.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // activePage_ is updated before the handler runs, so left still names the page being left.
        const int left = activePage_;
        activePage_ = index;
        // PageControl1Changing pauses the grid when page 1 is left and the single view when page 2
        // is left.
        if (!pageChangeByCode_ && left != index) CallHandler([this, left] { PageControl1Changing(PageControl1, left); });
    });

    // One watcher serves both picture panels; either resize lays out the grid cells and the single
    // view again.
    auto *watcher = new ResizeWatcher(this, [this] { FormResize(this); });
    Panel1->installEventFilter(watcher);
    Panel6->installEventFilter(watcher);
}

void TForm1::SetActivePage(int index) {
    // The signal reaches the lambda directly during setCurrentIndex, so it sees the flag still set
    // and pauses nothing.
    pageChangeByCode_ = true;
    PageControl1->setCurrentIndex(index);
    pageChangeByCode_ = false;
}

void TForm1::resizeEvent(QResizeEvent *event) {
    // The base handler runs first, so the panels already have their new sizes when FormResize
    // reads them.
    QMainWindow::resizeEvent(event);
    CallHandler([this] { FormResize(this); });
}

}  // namespace tessaly
