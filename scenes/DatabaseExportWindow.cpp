/*
 * A fixed-size modal dialog offering the GIF export, the SQLite export and closing, beneath a
 * painted logo. The constructor builds the layout through FrameExportDialog and AddFixedButton and
 * connects each button to its handler through Guarded. BitBtn2Click passes the connection and
 * query, the video file name from Form1 and Form3's scene grid to WriteSceneDatabase.
 */
#include "scenes/DatabaseExportWindow.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TStatusBar.h"
#include "platform/ui/WindowLook.h"
#include "scenes/ExportDialogFrame.h"
#include "scenes/GifExportWindow.h"
#include "scenes/Globals.h"
#include "scenes/MainWindow.h"
#include "scenes/SceneDatabase.h"
#include "scenes/SceneTable.h"

namespace episodra {
namespace {

// Our own picture of a database: a stack of three discs beside the word.
QPixmap DatabaseLogo(QSize size) {
    // Painted on white at the given size; the fixed coordinates below fit the label's 305 by 145.
    QPixmap logo(size);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(24, 22, 84, 100);
    QLinearGradient shade(body.topLeft(), body.topRight());
    shade.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
    shade.setColorAt(1, QColor(0x5c, 0x9c, 0xdc));
    p.setPen(QPen(QColor(0x10, 0x3a, 0x6a), 2));
    // Discs go from the lowest (i = 2, top 82) to the highest (i = 0, top 22), so each upper disc
    // is painted over the one beneath it.
    for (int i = 2; i >= 0; --i) {
        const double top = body.top() + i * 30;
        QPainterPath disc;
        disc.addEllipse(QRectF(body.left(), top + 26, body.width(), 20));
        // A disc is its bottom ellipse, a 26-high side band and its top ellipse, joined into one
        // outline by simplified before filling.
        disc.addRect(QRectF(body.left(), top + 10, body.width(), 26));
        disc.addEllipse(QRectF(body.left(), top, body.width(), 20));
        p.fillPath(disc.simplified(), shade);
        p.drawPath(disc.simplified());
        // The lower half of the top ellipse, with angles in sixteenths of a degree, redraws the
        // rim line that the filled union hides.
        p.drawArc(QRectF(body.left(), top, body.width(), 20), 180 * 16, 180 * 16);
    }
    // Named directly rather than through InstalledFontFamily, so Qt's own matching picks the face
    // when it is missing.
    QFont word(QStringLiteral("Tahoma"));
    word.setPixelSize(46);
    word.setBold(true);
    p.setFont(word);
    p.setPen(QColor(0x10, 0x3a, 0x6a));
    // The word fills the area right of x = 124, vertically centred.
    p.drawText(QRectF(124, 0, size.width() - 124, size.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("SQLite"));
    return logo;
}

}  // namespace

TForm5::TForm5(QWidget *parent) : QDialog(parent) {
    QVBoxLayout *column = FrameExportDialog(this, QStringLiteral("Экспорт сцен в SQLite"), {356, 244});
    Image1 = new QLabel(this);
    Image1->setFixedSize(305, 145);
    // The logo is drawn at the label's fixed size, so it fills it exactly.
    Image1->setPixmap(DatabaseLogo(Image1->size()));
    column->addWidget(Image1, 0, Qt::AlignHCenter);

    auto *exports = new QHBoxLayout();
    BitBtn1 = AddFixedButton(this, exports, QStringLiteral("Экспорт изображений"), 164, 30);
    exports->addStretch();
    BitBtn2 = AddFixedButton(this, exports, QStringLiteral("Экспорт в SQLite"), 164, 30);
    column->addLayout(exports);
    auto *closing = new QHBoxLayout();
    closing->addStretch();
    BitBtn3 = AddFixedButton(this, closing, QStringLiteral("Закрыть"), 100, 24);
    column->addLayout(closing);
    column->addStretch();
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(BitBtn1); }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(BitBtn2); }));
    connect(BitBtn3, &QPushButton::clicked, this, Guarded([this] { BitBtn3Click(BitBtn3); }));

    StatusBar1 = new TStatusBar(this);
    column->addWidget(StatusBar1);

    // The connection and query are set up once here and reused by every export from BitBtn2Click.
    SQLConnection1.Params["FailIfMissing"] = "True";
    SQLQuery1.SQLConnection = &SQLConnection1;
    SQLQuery1.MaxBlobSize = -1;
}

TForm5::~TForm5() = default;

void TForm5::BitBtn1Click(QObject *) { Form4->exec(); }

void TForm5::BitBtn2Click(QObject *) {
    const SceneDatabaseResult result =
        WriteSceneDatabase(SQLConnection1, SQLQuery1, Form1->OpenDialog1FileName(), *Form3->StringGrid1);
    // Only a connection error keeps the dialog open, with a message; any other result is reported
    // as finished.
    if (result == SceneDatabaseResult::ConnectionError) {
        ShowMessage(QStringLiteral("Database connection error!"));
        return;
    }
    ShowMessage(QStringLiteral("Экспорт завершён"));
    // reject closes the dialog on success too, so exec's result does not tell success from the
    // close button.
    reject();
}

void TForm5::BitBtn3Click(QObject *) { reject(); }

}  // namespace episodra
