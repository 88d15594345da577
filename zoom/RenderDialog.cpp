/*
 * Builds the render dialog and keeps RESULT_WIDTH, RESULT_HEIGHT and FOUR_CC in step with its
 * boxes. The size boxes store their clamped value when they lose focus, through the event filter,
 * and the preset menu sets both sizes at once. FormShow refills the boxes from the globals each
 * time the dialog is shown. The start button takes a size still being typed, asks for the result
 * file, rewrites the project through Form2 and starts Lensbake.
 */
#include "zoom/RenderDialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

#include "platform/shell/Shell.h"
#include "platform/text/FloatText.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowLook.h"
#include "platform/ui/TSaveDialog.h"
#include "toolkit/files/PathTexts.h"
#include "zoom/Globals.h"
#include "zoom/PointsWindow.h"

namespace lensfold {

namespace {
constexpr int kClientWidth = 375;
constexpr int kClientHeight = 196;
// The filter's five types come in the same order as kResultExtensions, because ResultFileName
// picks the extension by the 1-based filter index.
const char *const kResultFilter = "AVI (*.avi)|*.avi|MP4 (*.mp4)|*.mp4|MOV (*.mov)|*.mov|MPG (*.mpg)|*.mpg|MKV (*.mkv)|*.mkv";
const char *const kResultExtensions[] = {".avi", ".mp4", ".mov", ".mpg", ".mkv"};

// A fixed-width, right-aligned box for values the dialog only shows; the user cannot edit it.
QLineEdit *shownOnly(const QString &text, QWidget *parent) {
    auto *edit = new QLineEdit(text, parent);
    edit->setReadOnly(true);
    edit->setFixedWidth(65);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}
}  // namespace

// "abc" gives 1280, "50" gives 100 and "9000" gives 4000.
int ResultSize(const QString &text) { return std::clamp(StrToIntDef(text, 1280), 100, 4000); }

QString ResultFileName(const QString &chosen, int filterIndex) {
    // The index is clamped, so 0 acts as avi and 7 as mkv. With index 2, "clip" becomes
    // "clip.mp4", "clip.MP4" stays as it is and "clip.avi" becomes "clip.avi.mp4".
    const QString ext = QString::fromLatin1(kResultExtensions[std::clamp(filterIndex, 1, 5) - 1]);
    if (get_extension(chosen).toLower() != ext) return chosen + ext;
    return chosen;
}

TForm5::TForm5(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Результат"));
    SetWindowFont(this, QStringLiteral("Tahoma"), 8);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->addWidget(buildSizes(), 0, 0);
    grid->addWidget(buildRates(), 0, 1);
    grid->addWidget(buildCodec(), 1, 0);
    grid->addWidget(buildTime(), 1, 1);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("Запуск"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    setFixedSize(kClientWidth, kClientHeight);
    // The presets come last because they wire up Label1, Label2, Edit1 and Edit2, which buildSizes
    // creates.
    buildPresets();

    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Filter = QString::fromLatin1(kResultFilter);

    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(BitBtn1); }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(BitBtn2); }));
    // The items were added before this connection, so the move to the first item never reached the
    // handler; that is why FOUR_CC is set by hand below.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, Guarded([this] { ComboBox1Change(ComboBox1); }));
    // The list's first item is the FOURCC from the start.
    FOUR_CC = ComboBox1->currentText();
}

QGroupBox *TForm5::buildSizes() {
    auto *box = new QGroupBox(QStringLiteral("Размеры видео"), this);
    auto *g = new QGridLayout(box);
    Label1 = new QLabel(QStringLiteral("Ширина"), box);
    Label2 = new QLabel(QStringLiteral("Высота"), box);
    Edit1 = new QLineEdit(box);
    Edit2 = new QLineEdit(box);
    for (QLineEdit *e : {Edit1, Edit2}) {
        e->setFixedWidth(65);
        e->setAlignment(Qt::AlignRight);
        e->installEventFilter(this);  // leaving the box takes its size
    }
    g->addWidget(Label1, 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(Label2, 1, 0);
    g->addWidget(Edit2, 1, 1);
    return box;
}

QGroupBox *TForm5::buildRates() {
    auto *box = new QGroupBox(QStringLiteral("Битрейт"), this);
    auto *g = new QGridLayout(box);
    Edit3 = shownOnly(QStringLiteral("2000"), box);
    Edit4 = shownOnly(QStringLiteral("128"), box);
    g->addWidget(new QLabel(QStringLiteral("Видео"), box), 0, 0);
    g->addWidget(Edit3, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("КБит"), box), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Аудио"), box), 1, 0);
    g->addWidget(Edit4, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("КБит"), box), 1, 2);
    return box;
}

QGroupBox *TForm5::buildCodec() {
    auto *box = new QGroupBox(QStringLiteral("Кодек"), this);
    auto *row = new QHBoxLayout(box);
    ComboBox1 = new QComboBox(box);
    ComboBox1->addItems({QStringLiteral("DIVX"), QStringLiteral("H264"), QStringLiteral("MJPG"), QStringLiteral("XVID")});
    ComboBox1->setEditable(false);
    row->addWidget(new QLabel(QStringLiteral("FOURCC"), box));
    row->addWidget(ComboBox1, 1);
    return box;
}

QGroupBox *TForm5::buildTime() {
    auto *box = new QGroupBox(QStringLiteral("Время трансфокации"), this);
    auto *row = new QHBoxLayout(box);
    Edit6 = new QLineEdit(box);
    Edit6->setFixedWidth(65);
    Edit6->setAlignment(Qt::AlignRight);
    row->addWidget(Edit6);
    row->addWidget(new QLabel(QStringLiteral("сек"), box), 1);
    return box;
}

void TForm5::buildPresets() {
    PopupMenu1 = new QMenu(this);
    using Handler = void (TForm5::*)(QObject *);
    // A null caption stands for a separator, which splits the 4:3 sizes from the 16:9 ones.
    const struct { const char *caption; Handler handler; } items[] = {
        {"320 x 240", &TForm5::N320x2401Click},   {"640 x 480", &TForm5::N640x4801Click},
        {"800 x 600", &TForm5::N800x6001Click},   {"1024 x 768", &TForm5::N1024x7681Click},
        {"1280 x 960", &TForm5::N1280x9601Click}, {nullptr, nullptr},
        {"1280 x 720", &TForm5::N1280x7201Click}, {"1920 x 1080", &TForm5::N1920x10801Click},
        {"3840 x 2160", &TForm5::N3840x21601Click},
    };
    for (const auto &i : items) {
        if (!i.caption) {
            PopupMenu1->addSeparator();
            continue;
        }
        QAction *action = PopupMenu1->addAction(QString::fromLatin1(i.caption));
        const Handler handler = i.handler;
        connect(action, &QAction::triggered, this, Guarded(this, handler, action));
    }
    // Right-clicking any size label or box opens the same preset menu at the pointer, mapped from
    // the widget's coordinates to the screen.
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, Label2, Edit1, Edit2}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &at) { PopupMenu1->popup(w->mapToGlobal(at)); });
    }
}

void TForm5::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The boxes are refilled on every show, so values typed earlier but never stored are replaced
    // by the globals.
    CallHandler([this] { FormShow(this); });
}

bool TForm5::eventFilter(QObject *watched, QEvent *event) {
    // Only focus loss is acted on; every event still goes on to the base filter, which decides
    // whether it is consumed.
    if (event->type() == QEvent::FocusOut) {
        if (watched == Edit1) CallHandler([this] { Edit1Exit(Edit1); });
        if (watched == Edit2) CallHandler([this] { Edit2Exit(Edit2); });
    }
    return QDialog::eventFilter(watched, event);
}

void TForm5::FormShow(QObject *) {
    Edit1->setText(QString::number(RESULT_WIDTH));
    Edit2->setText(QString::number(RESULT_HEIGHT));
    Edit6->setText(FloatToStr(NORMAL));
    Edit3->setText(QStringLiteral("2000"));
    Edit4->setText(QStringLiteral("128"));
}

void TForm5::Edit1Exit(QObject *) {
    RESULT_WIDTH = ResultSize(Edit1->text());
    // The clamped value is written back into the box, so "50" shows as 100 once the box is left.
    Edit1->setText(QString::number(RESULT_WIDTH));
}

void TForm5::Edit2Exit(QObject *) {
    RESULT_HEIGHT = ResultSize(Edit2->text());
    Edit2->setText(QString::number(RESULT_HEIGHT));
}

void TForm5::ComboBox1Change(QObject *) { FOUR_CC = ComboBox1->currentText(); }

void TForm5::BitBtn1Click(QObject *) {
    // The size typed last counts, as leaving its box for the button takes it.
    if (focusWidget() == Edit1) Edit1Exit(this);
    // Only one box can hold focus, so at most one of these two stores anything.
    if (focusWidget() == Edit2) Edit2Exit(this);
    // Cancelling the file choice closes the whole dialog, not only the file chooser.
    if (!SaveDialog1->Execute()) {
        reject();
        return;
    }
    // A name typed with another extension gets the chosen filter's extension appended.
    ResultFile = ResultFileName(SaveDialog1->FileName, SaveDialog1->FilterIndex);
    // A project that cannot be written throws: its error is shown and the dialog stays open.
    Form2->WriteProject(Form2->ProjectName);
    // The renderer is taken from CurPath and gets Form2's project name as its only argument.
    StartProgram(CurPath + QStringLiteral("/Lensbake"), {Form2->ProjectName}, CurPath);
    accept();
}

void TForm5::BitBtn2Click(QObject *) { reject(); }

// The globals and the boxes are set together, so a preset holds even if a box never loses focus.
void TForm5::preset(int width, int height) {
    RESULT_WIDTH = width;
    RESULT_HEIGHT = height;
    Edit1->setText(QString::number(width));
    Edit2->setText(QString::number(height));
}

void TForm5::N320x2401Click(QObject *) { preset(320, 240); }
void TForm5::N640x4801Click(QObject *) { preset(640, 480); }
void TForm5::N800x6001Click(QObject *) { preset(800, 600); }
void TForm5::N1024x7681Click(QObject *) { preset(1024, 768); }
void TForm5::N1280x9601Click(QObject *) { preset(1280, 960); }
void TForm5::N1280x7201Click(QObject *) { preset(1280, 720); }
void TForm5::N1920x10801Click(QObject *) { preset(1920, 1080); }
void TForm5::N3840x21601Click(QObject *) { preset(3840, 2160); }

}  // namespace lensfold
