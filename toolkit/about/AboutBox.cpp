/*
 * Builds the About dialog from a per-program AboutLayout: layoutFor picks sizes, positions and
 * texts, and the constructor places every child at those fixed coordinates inside the bevelled
 * panel. Nine face pictures share one spot and start hidden. A timer parented to the dialog runs
 * from construction on and calls Timer1Timer, which makes exactly one picture visible, chosen by
 * comparing the pointer's screen position with the first picture's square. showEvent recentres the
 * box over its parent on every show.
 */
#include "toolkit/about/AboutBox.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>

#include "platform/shell/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/MouseState.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/WindowLook.h"
#include "toolkit/about/AboutPictures.h"

namespace {
// Where each program's box puts its controls (inside the panel, except the panel and OK).
struct AboutLayout {
    // These defaults are the Episodra and Lensfold values; only Flipdeck and Tessaly override the
    // geometry.
    QSize client{301, 242};
    QSize panel{281, 195};
    QPoint productName{110, 21};
    QPoint version{110, 48};
    QPoint notice{5, 130};
    QPoint link{5, 149};
    QPoint label2{111, 75};
    QPoint label3{111, 103};
    QPoint ok{110, 209};
    // Every case of layoutFor sets product and page, and the constructor turns page into a file
    // address beside the program.
    const char *product = "";
    const char *label2Text = "Входит в пакет программ";
    // When false, Label2 and Label3 are never created and stay null.
    bool bundleLabels = true;
    const char *page = "";
};

AboutLayout layoutFor(AboutProgram program) {
    AboutLayout l;
    switch (program) {
    case AboutProgram::Episodra:
        l.product = "\"Episodra\"";
        l.page = "Episodra-help.html";
        break;
    case AboutProgram::Lensfold:
        l.product = "Lensfold";
        l.bundleLabels = false;
        l.page = "Lensfold-help.html";
        break;
    case AboutProgram::Flipdeck:
        l.client = {316, 242};
        l.panel = {300, 195};
        l.version = {110, 42};
        l.label2 = {111, 64};
        l.label3 = {111, 86};
        l.ok = {118, 209};
        l.product = "\"Flipdeck\"";
        l.label2Text = "Входит в пакет приложений";
        l.page = "Flipdeck-help.html";
        break;
    case AboutProgram::Tessaly:
        l.client = {320, 232};
        l.panel = {304, 185};
        l.productName = {111, 21};
        l.version = {111, 42};
        l.notice = {5, 122};
        l.link = {5, 141};
        l.label2 = {111, 64};
        l.label3 = {111, 86};
        l.ok = {110, 199};
        l.product = "\"Tessaly\"";
        l.label2Text = "входит в пакет программ";
        l.page = "Tessaly-help.html";
        break;
    }
    return l;
}

// The font is made bold before adjustSize, so the label is sized to fit the bold text once the
// style has polished it.
QLabel *boldLabel(QWidget *parent, const QString &text, QPoint at) {
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->move(at);
    label->ensurePolished();
    label->adjustSize();
    return label;
}
}  // namespace

TAboutBox::TAboutBox(QWidget *mainWindow, AboutProgram program) : QDialog(mainWindow) {
    const AboutLayout l = layoutFor(program);
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    SetWindowFont(this, QStringLiteral("MS Sans Serif"), 8);
    setFixedSize(l.client);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(QRect(QPoint(8, 8), l.panel));
    // A raised inner bevel inside a lowered outer one: an etched edge.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    ProductName = boldLabel(Panel1, QString::fromUtf8(l.product), l.productName);
    Version = boldLabel(Panel1, QStringLiteral("Версия 1.0"), l.version);

    Copyright = new QLabel(QStringLiteral("© 2026 Trunkwell. Лицензия GPL-3.0+"), Panel1);
    Copyright->move(l.notice);
    Copyright->ensurePolished();
    Copyright->adjustSize();

    page_ = QUrl::fromLocalFile(TApplication::ProgramDirectory() + u'/' + QString::fromUtf8(l.page)).toString();
    Comments = new TLabel(Panel1);
    Comments->setWordWrap(true);
    Comments->ensurePolished();
    Comments->setCursor(Qt::PointingHandCursor);
    // The hot-light colour, in a blue that reads on the light and the dark styles alike; on the
    // label's own sheet, since a style's sheet would override its palette.
    Comments->setStyleSheet(QStringLiteral("color: #3d8ee8;"));
    // The link is inset by its x on both sides: 281 - 2 * 5 = 271 pixels by default, 304 - 10 =
    // 294 for Tessaly.
    const int linkWidth = l.panel.width() - 2 * l.link.x();
    // Long addresses lose their middle to fit the width; the tooltip keeps the whole address.
    Comments->setText(Comments->fontMetrics().elidedText(page_, Qt::ElideMiddle, linkWidth));
    Comments->setToolTip(page_);
    // The height is read from sizeHint only after the text is set, so it matches one line of the
    // elided text.
    Comments->setGeometry(QRect(l.link, QSize(linkWidth, Comments->sizeHint().height())));
    Comments->OnClick = [this] { CommentsClick(Comments); };

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(QRect(l.ok, QSize(75, 25)));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // Index i maps to Image(i+1), the same order images() returns, so that Timer1Timer's index
    // picks the picture drawn for it.
    QLabel **places[9] = {&Image1, &Image2, &Image3, &Image4, &Image5, &Image6, &Image7, &Image8, &Image9};
    for (int i = 0; i < 9; ++i) {
        auto *image = new QLabel(Panel1);
        // All nine pictures occupy the same 100 x 100 square, so whichever one is visible is the
        // one seen.
        image->setGeometry(5, 16, 100, 100);
        // i % 3 - 1 is the column and i / 3 - 1 the row: i = 0 draws (-1, -1), up-left; i = 4
        // draws (0, 0), on the face; i = 8 draws (1, 1).
        image->setPixmap(QPixmap::fromImage(DrawAboutPicture(i % 3 - 1, i / 3 - 1)));
        image->hide();
        *places[i] = image;
    }

    // Both stay null unless bundleLabels is set, which is false only for Lensfold.
    Label2 = nullptr;
    Label3 = nullptr;
    if (l.bundleLabels) {
        Label2 = boldLabel(Panel1, QString::fromUtf8(l.label2Text), l.label2);
        Label3 = boldLabel(Panel1, QStringLiteral("\"Trunkwell\""), l.label3);
    }

    // The face follows the pointer whether the box is shown or not.
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, Guarded(this, &TAboutBox::Timer1Timer, Timer1));
    Timer1->start();
}

TAboutBox::~TAboutBox() = default;

std::array<QLabel *, 9> TAboutBox::images() const {
    return {Image1, Image2, Image3, Image4, Image5, Image6, Image7, Image8, Image9};
}

void TAboutBox::CommentsClick(QObject *) { ShellOpen(page_); }

// Example: window x 200 and Image1 x 5 give x0 = 205 and x1 = 305; a pointer at 400 gives column
// 2, and on row 1 that is shown = 5, the picture drawn with (1, 0), looking right.
void TAboutBox::Timer1Timer(QObject *) {
    const QPoint pointer = CursorScreenPosition();
    // The window's outer corner plus the picture's place inside its panel: not corrected for
    // the frame, the caption or the panel's offset.
    const int x0 = x() + Image1->x();
    const int y0 = y() + Image1->y();
    const int x1 = x0 + Image1->width();
    const int y1 = y0 + Image1->height();
    const int column = pointer.x() < x0 ? 0 : pointer.x() < x1 ? 1 : 2;
    const int row = pointer.y() < y0 ? 0 : pointer.y() < y1 ? 1 : 2;
    const int shown = row * 3 + column;
    const auto all = images();
    // Exactly one picture is visible after each tick.
    for (int i = 0; i < 9; ++i) all[i]->setVisible(i == shown);
}

void TAboutBox::showEvent(QShowEvent *event) {
    // Without a parent the position is left alone; the move happens before the base class shows
    // the window.
    if (QWidget *main = parentWidget()) {
        QRect frame = frameGeometry();
        frame.moveCenter(main->frameGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}
