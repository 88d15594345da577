// The main window's controls and menus, the settings files, the help and closing.
#include "zoom/MainWindow.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include "platform/media/PanelShape.h"
#include "platform/shell/Shell.h"
#include "platform/text/Exceptions.h"
#include "platform/text/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TOpenDialog.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TStatusBar.h"
#include "platform/ui/WindowLook.h"
#include "zoom/Globals.h"
#include "zoom/PointsWindow.h"
#include "zoom/PreviewFrame.h"
#include "zoom/SettingsDialog.h"
#include "zoom/SettingsFiles.h"
#include "zoom/VideoPanel.h"
#include "toolkit/about/AboutBox.h"

namespace lensfold {
namespace {
// The client area's size. The constructor adds the menu bar's height to it, so the controls get
// this whole area below the menu.
constexpr int kClientWidth = 635;
constexpr int kClientHeight = 299;

}  // namespace

// CurPath is set before ReadSettings because the settings files are located from it.
TForm1::TForm1(QWidget *parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Lensfold"));
    SetWindowFont(this, QStringLiteral("Tahoma"), 8);
    buildPanels();
    OpenDialog1 = new TOpenDialog(this);
    buildMenus();

    Timer1 = new QTimer(this);
    // Timer1 fires every 50 ms, Timer2 every 2 s and Timer4 every second. Only Timer1 and Timer2
    // are started in this constructor.
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(Timer1); }));
    Timer2 = new QTimer(this);
    Timer2->setInterval(2000);
    connect(Timer2, &QTimer::timeout, this, Guarded([this] { Timer2Timer(Timer2); }));
    Timer4 = new QTimer(this);
    Timer4->setInterval(1000);
    connect(Timer4, &QTimer::timeout, this, Guarded([this] { Timer4Timer(Timer4); }));

    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    CentreOnScreen(this);

    CurPath = TApplication::ProgramDirectory();
    ReadSettings();

    // Wheel turns anywhere over this window are key-point captures.
    qApp->installEventFilter(this);
    Timer1->start();
    Timer2->start();
}

TForm1::~TForm1() {
    // The filter is registered on the whole application, which lives on after this window, so it
    // is removed here.
    qApp->removeEventFilter(this);
    // The graph must not outlive its owner panel.
    teardown();
}

void TForm1::buildPanels() {
    auto *client = new QWidget(this);
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel2 = new VideoPanel(client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setMinimumSize(2, 2);
    // The video panel takes every pixel of height the fixed rows below leave free.
    column->addWidget(Panel2, 1);
    connect(Panel2, &VideoPanel::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                CallHandler([=, this] { Panel2MouseDown(button, shift, x, y); });
            });

    Panel1 = new QWidget(client);
    Panel1->setFixedHeight(41);
    column->addWidget(Panel1);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(2, 3, 2, 3);
    row->setSpacing(0);
    TrackBar1 = new QSlider(Qt::Horizontal, Panel1);
    // Eleven positions from 0 to 10 start in the middle at 5. NoFocus keeps the slider from taking
    // keyboard focus.
    TrackBar1->setRange(0, 10);
    TrackBar1->setValue(5);
    TrackBar1->setPageStep(1);
    TrackBar1->setTickPosition(QSlider::TicksBothSides);
    TrackBar1->setFixedWidth(72);
    TrackBar1->setFocusPolicy(Qt::NoFocus);
    row->addWidget(TrackBar1);
    connect(TrackBar1, &QSlider::valueChanged, this, Guarded([this] { TrackBar1Change(TrackBar1); }));
    // The buttons come after the stretch, so they sit at the right end of the row in the order
    // added.
    row->addStretch(1);
    BitBtn6 = AddFixedButton(Panel1, row, QStringLiteral("|< В начало"), 80, 35);
    BitBtn3 = AddFixedButton(Panel1, row, QStringLiteral("<< 5 сек"), 60, 35);
    BitBtn2 = AddFixedButton(Panel1, row, QStringLiteral("< 1 сек"), 60, 35);
    BitBtn1 = AddFixedButton(Panel1, row, QStringLiteral("Воспроизведение"), 120, 35);
    BitBtn4 = AddFixedButton(Panel1, row, QStringLiteral("1 сек >"), 60, 35);
    BitBtn5 = AddFixedButton(Panel1, row, QStringLiteral("5 сек >>"), 60, 35);
    connect(BitBtn6, &QPushButton::clicked, this, Guarded([this] { BitBtn6Click(BitBtn6); }));
    connect(BitBtn3, &QPushButton::clicked, this, Guarded([this] { BitBtn3Click(BitBtn3); }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(BitBtn2); }));
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(BitBtn1); }));
    connect(BitBtn4, &QPushButton::clicked, this, Guarded([this] { BitBtn4Click(BitBtn4); }));
    connect(BitBtn5, &QPushButton::clicked, this, Guarded([this] { BitBtn5Click(BitBtn5); }));

    ProgressBar1 = new TProgressBar(client);
    ProgressBar1->setFixedHeight(21);
    ProgressBar1->setTextVisible(false);
    auto *barRow = new QHBoxLayout();
    barRow->setContentsMargins(3, 3, 3, 3);
    barRow->addWidget(ProgressBar1);
    // barRow has no parent of its own; adding it to the column gives that layout ownership.
    column->addLayout(barRow);
    connect(ProgressBar1, &TProgressBar::MouseDown, this,
            Guarded([this](Qt::MouseButton b, int x, int y) { ProgressBar1MouseDown(b, x, y); }));
    connect(ProgressBar1, &TProgressBar::MouseMove, this,
            Guarded([this](int x, int y) { ProgressBar1MouseMove(x, y); }));

    StatusBar1 = new TStatusBar(client);
    // Four centred panels come first, then one 50 pixels wide.
    for (int width : {200, 160, 150, 150}) StatusBar1->AddPanel(width, Qt::AlignHCenter);
    StatusBar1->AddPanel(50);
    column->addWidget(StatusBar1);
    setCentralWidget(client);
}

void TForm1::buildMenus() {
    QMenuBar *MainMenu1 = menuBar();
    QMenu *file = MainMenu1->addMenu(QStringLiteral("Файл"));
    N10 = AddMenuItem(file, QStringLiteral("Открыть"), QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addSeparator();
    N3 = AddMenuItem(file, QStringLiteral("Открыть проект"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
    N5 = AddMenuItem(file, QStringLiteral("Сохранить проект"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    file->addSeparator();
    N8 = AddMenuItem(file, QStringLiteral("Обработать видео"), QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    N6 = AddMenuItem(file, QStringLiteral("Выход"));

    QMenu *control = MainMenu1->addMenu(QStringLiteral("Управление"));
    Play1 = AddMenuItem(control, QStringLiteral("Воспроизведение"), QKeySequence(Qt::Key_F2));
    control->addSeparator();
    Pause1 = AddMenuItem(control, QStringLiteral("Пауза"), QKeySequence(Qt::Key_F3));
    control->addSeparator();
    Rewind1 = AddMenuItem(control, QStringLiteral("Перемотка"), QKeySequence(Qt::Key_F4));

    QMenu *windows = MainMenu1->addMenu(QStringLiteral("Окна"));
    N17 = AddMenuItem(windows, QStringLiteral("Информация о точках"), QKeySequence(Qt::CTRL | Qt::Key_W));
    windows->addSeparator();
    N33 = AddMenuItem(windows, QStringLiteral("Настройки"));

    QMenu *help = MainMenu1->addMenu(QStringLiteral("Помощь"));
    N11 = AddMenuItem(help, QStringLiteral("Справка"), QKeySequence(Qt::Key_F1));
    help->addSeparator();
    N13 = AddMenuItem(help, QStringLiteral("Сетевая справка (обновляется)"), QKeySequence(Qt::SHIFT | Qt::Key_F1));
    help->addSeparator();
    N15 = AddMenuItem(help, QStringLiteral("О программе"), QKeySequence(Qt::CTRL | Qt::Key_F1));

    // Pairs each menu action with its handler, so the connect loop below wires all thirteen the
    // same way.
    const struct {
        QAction *action;
        void (TForm1::*handler)(QObject *);
    } bindings[] = {
        {N10, &TForm1::N10Click},     {N3, &TForm1::N3Click},         {N5, &TForm1::N5Click},
        {N8, &TForm1::N8Click},       {N6, &TForm1::N6Click},         {Play1, &TForm1::Play1Click},
        {Pause1, &TForm1::Pause1Click}, {Rewind1, &TForm1::Rewind1Click}, {N17, &TForm1::N17Click},
        {N33, &TForm1::N33Click},     {N11, &TForm1::N11Click},       {N13, &TForm1::N13Click},
        {N15, &TForm1::N15Click},
    };
    for (const auto &b : bindings) {
        QAction *action = b.action;
        const auto handler = b.handler;
        connect(action, &QAction::triggered, this, Guarded(this, handler, action));
    }
}

void TForm1::ReadSettings() {
    // The ini file is read first, so the path file can override FFMPEG afterwards.
    Readinifile1Click(this);
    // A file without a line, or one that cannot be read, leaves the path the ini file gave.
    if (const auto path = ReadFfmpegPathFile(CurPath)) FFMPEG = *path;
}

void TForm1::Readinifile1Click(QObject *) {
    // Only NORMAL and FFMPEG are taken from the ini settings.
    const IniSettings settings = ReadIniSettings(CurPath);
    NORMAL = settings.normal;
    FFMPEG = settings.ffmpeg;
}

void TForm1::Writeinifile1Click(QObject *) {
    TIniFile ini(IniFilePath(CurPath));
    // Writes the same two values that Readinifile1Click reads.
    ini.WriteFloat(QStringLiteral("EFFECT"), QStringLiteral("NORMAL"), NORMAL);
    ini.WriteString(QStringLiteral("PATH"), QStringLiteral("FFMPEG"), FFMPEG);
    ini.UpdateFile();
}

void TForm1::N10Click(QObject *) {
    // The file is opened only when the dialog is confirmed.
    if (OpenDialog1->Execute()) Openfile1Click(this);
}

// These three menu items run the points window's handlers, so Form2 must already exist.
void TForm1::N3Click(QObject *) { Form2->N22Click(this); }
void TForm1::N5Click(QObject *) { Form2->N24Click(this); }
void TForm1::N8Click(QObject *) { Form2->N26Click(this); }

// Ends the loop without closing the windows: a close would tear the video down and write the
// settings, which "Выход" must not do (quitting the application closes every window first).
void TForm1::N6Click(QObject *) {
    if (Application()) Application()->Terminate();
}

void TForm1::N17Click(QObject *) { Form2->show(); }

void TForm1::N33Click(QObject *) {
    // Form4 may be null, in which case the item does nothing.
    if (Form4) Form4->exec();
}

void TForm1::N15Click(QObject *) { AboutBox->exec(); }

void TForm1::N11Click(QObject *) { ShellOpen(CurPath + QStringLiteral("/Lensfold.chm")); }

void TForm1::N13Click(QObject *) {
    // The local help page is handed over as a file URL, not as a plain path.
    ShellOpen(QUrl::fromLocalFile(CurPath + QStringLiteral("/Lensfold-help.html")).toString());
}

void TForm1::FormCloseQuery(QObject *, bool &CanClose) {
    // The graph is torn down before the settings are written.
    teardown();
    try {
        Writeinifile1Click(this);
    } catch (const Exception &e) {
        // Closing is always allowed; the user is told the settings were not kept.
        ShowErrorMessage(e.Message);
    }
    // The Form3 window is closed along with this one when it is showing.
    if (Form3 && Form3->isVisible()) Form3->close();
    CanClose = true;
}

void TForm1::closeEvent(QCloseEvent *event) {
    bool canClose = true;
    // canClose starts true, so it stays true even when the handler does not reach its last line.
    CallHandler([&] { FormCloseQuery(this, canClose); });
    event->setAccepted(canClose);
}

// Each resize restarts Timer2.
void TForm1::FormResize(QObject *) { media::RestartFitTimer(Timer2); }

void TForm1::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    FormResize(this);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    // Only wheel events over widgets of this window are taken. Each of them is consumed, even one
    // with no usable turn, so no widget here scrolls; other events go on to the base filter.
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const Qt::KeyboardModifiers shift = wheel->modifiers();
        // With Alt held the window system turns the vertical wheel into a horizontal one.
        int delta = wheel->angleDelta().y();
        // Example: Alt plus a wheel turn arrives as angleDelta (120, 0). y is 0, so x gives delta
        // = 120.
        if (delta == 0 && (shift & Qt::AltModifier)) delta = wheel->angleDelta().x();
        if (delta != 0) CallHandler([=, this] { FormMouseWheel(shift, delta); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace lensfold
