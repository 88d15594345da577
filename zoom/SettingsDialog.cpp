/*
 * Builds the settings dialog for the ffmpeg path and stores that path. The box is filled from
 * FFMPEG on each show. Choosing a file sets the box and FFMPEG at once. OK writes the box's text
 * to ffmpeg.path in CurPath, then has the main window write its ini file before closing.
 */
#include "zoom/SettingsDialog.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/shell/Shell.h"
#include "platform/text/TStringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowLook.h"
#include "platform/ui/TOpenDialog.h"
#include "zoom/Globals.h"
#include "zoom/MainWindow.h"

namespace lensfold {

// ShellOpen opens this page when the download button is pressed.
const char *const kFfmpegBuildsPage = "https://ffmpeg.org/download.html#build-linux";

namespace {
constexpr int kClientWidth = 361;
constexpr int kClientHeight = 158;
}  // namespace

TForm4::TForm4(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Настройки"));
    SetWindowFont(this, QStringLiteral("Tahoma"), 8);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 4);
    GroupBox1 = new QGroupBox(QStringLiteral("FFMPEG"), this);
    auto *box = new QVBoxLayout(GroupBox1);
    Label1 = new QLabel(QStringLiteral("Путь к FFMPEG.exe"), GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setFixedWidth(323);
    box->addWidget(Label1);
    box->addWidget(Edit1);
    auto *choose = new QHBoxLayout();
    BitBtn1 = new QPushButton(QStringLiteral("Выбрать"), GroupBox1);
    BitBtn2 = new QPushButton(QStringLiteral("Загрузить"), GroupBox1);
    choose->addWidget(BitBtn1);
    choose->addWidget(BitBtn2);
    choose->addStretch(1);
    box->addLayout(choose);
    column->addWidget(GroupBox1);
    auto *bottom = new QHBoxLayout();
    bottom->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    bottom->addWidget(Button1);
    column->addLayout(bottom);
    setFixedSize(kClientWidth, kClientHeight);

    // Only files of the program's name are listed.
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Filter = QStringLiteral("ffmpeg|ffmpeg");

    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(BitBtn1); }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(BitBtn2); }));
    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(Button1); }));
}

void TForm4::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    CallHandler([this] { FormShow(this); });
}

// The box is reloaded on every show, so an edit left by closing without OK is dropped.
void TForm4::FormShow(QObject *) { Edit1->setText(FFMPEG); }

void TForm4::BitBtn1Click(QObject *) {
    // A cancelled choice leaves both the box and FFMPEG as they were.
    if (!OpenDialog1->Execute()) return;
    Edit1->setText(OpenDialog1->FileName);
    // FFMPEG takes the chosen file at once, before OK; only OK writes ffmpeg.path.
    FFMPEG = Edit1->text();
}

void TForm4::BitBtn2Click(QObject *) { ShellOpen(QString::fromLatin1(kFfmpegBuildsPage)); }

// A path typed by hand reaches "ffmpeg.path" at once and FFMPEG at the next start, which reads
// that file; a failed write shows its error, and the dialog stays open with the ini untouched.
void TForm4::Button1Click(QObject *) {
    TStringList list;
    list.Add(Edit1->text());
    list.SaveToFile(CurPath + QStringLiteral("/ffmpeg.path"));
    // The ini write is skipped when no main window is set.
    if (Form1) Form1->Writeinifile1Click(this);
    accept();
}

}  // namespace lensfold
