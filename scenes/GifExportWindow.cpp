/*
 * Builds the scene GIF export dialog and drives the export. The create button opens the current
 * video in FR, makes the picture folder beside it and starts a 100 ms timer. Each tick writes the
 * GIF for scene-table row SCENE and then advances SCENE; a GIF that already exists is kept when
 * "Оставлять" is chosen. BUSY2 keeps a tick from working while another is still running.
 * Finish1Click ends every run, whether after the last row, on a read error, from "Отмена" or from
 * closing the window: it stops the timer, closes the video and closes the dialog.
 */
#include "scenes/GifExportWindow.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TStatusBar.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/WindowLook.h"
#include "scenes/DecimalSeconds.h"
#include "scenes/ExportDialogFrame.h"
#include "scenes/FrameReader.h"
#include "scenes/FrameReaderStart.h"
#include "scenes/Globals.h"
#include "scenes/MainWindow.h"
#include "scenes/SceneGif.h"
#include "scenes/ScenePictures.h"
#include "scenes/SceneTable.h"

namespace episodra {

// Both live at namespace scope and are reset by BitBtn1Click before the timer starts.
bool BUSY2 = false;
std::int32_t SCENE = 1;

namespace {
const char16_t kCaption[] = u"Экспорт изображений сцен";
}

TForm4::TForm4(QWidget *parent) : QDialog(parent) {
    QVBoxLayout *column = FrameExportDialog(this, QString::fromUtf16(kCaption), {347, 235});
    RadioGroup1 = new QGroupBox(QStringLiteral("Существующие изображения"), this);
    auto *items = new QVBoxLayout(RadioGroup1);
    RadioGroup1Items = new QButtonGroup(this);
    const char16_t *captions[] = {u"Оставлять", u"Перезаписывать"};
    for (int i = 0; i < 2; ++i) {
        auto *item = new QRadioButton(QString::fromUtf16(captions[i]), RadioGroup1);
        items->addWidget(item);
        RadioGroup1Items->addButton(item, i);
    }
    // Existing GIFs are kept unless the user picks "Перезаписывать".
    SetRadioGroup1ItemIndex(0);
    column->addWidget(RadioGroup1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    column->addWidget(ProgressBar1);

    auto *buttons = new QHBoxLayout();
    BitBtn1 = AddFixedButton(this, buttons, QStringLiteral("Создать GIF анимации сцен"), 220, 32);
    buttons->addStretch();
    BitBtn3 = AddFixedButton(this, buttons, QStringLiteral("Отмена"), 100, 32);
    column->addLayout(buttons);
    column->addStretch();
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(BitBtn1); }));
    connect(BitBtn3, &QPushButton::clicked, this, Guarded([this] { BitBtn3Click(BitBtn3); }));

    StatusBar1 = new TStatusBar(this);
    StatusBar1->AddPanel(300, Qt::AlignCenter);
    StatusBar1->AddPanel(50);
    column->addWidget(StatusBar1);

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(Timer1); }));

    PopupMenu1 = new QMenu(this);
    Finish1 = PopupMenu1->addAction(QStringLiteral("Finish"));
    connect(Finish1, &QAction::triggered, this, Guarded([this] { Finish1Click(Finish1); }));

    // This replaces any earlier FR and builds Stillpump's path from CurPath, so the dialog must be
    // created after the main window has set CurPath.
    StartFrameReader();
}

TForm4::~TForm4() = default;

int TForm4::RadioGroup1ItemIndex() const { return RadioGroup1Items->checkedId(); }
void TForm4::SetRadioGroup1ItemIndex(int index) {
    // An index with no button leaves the choice as it was.
    if (QAbstractButton *item = RadioGroup1Items->button(index)) item->setChecked(true);
}

void TForm4::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    CallHandler([this] { FormShow(this); });
}

void TForm4::reject() {
    // Closing the window while it runs ends the export as "Отмена" does.
    if (Timer1->isActive())
        CallHandler([this] { Finish1Click(Finish1); });
    else
        QDialog::reject();
}

void TForm4::FormShow(QObject *) {
    ProgressBar1->setValue(0);
    StatusBar1->SetPanelText(0, QString());
    setWindowTitle(QString::fromUtf16(kCaption));
    // Scenes are rows 1 to RowCount-1 (row 0 is never exported), so a 5-row table gives a bar from
    // 0 to 4.
    ProgressBar1->setMaximum(Form3->StringGrid1->RowCount() - 1);
    BitBtn1->setEnabled(true);
}

void TForm4::BitBtn1Click(QObject *) {
    const UnicodeString video = Form1->OpenDialog1FileName();
    // A video left open by an earlier run is closed before opening it again.
    if (FR->Opened) FR->Close();
    if (!FR->Open(video)) {
        ShowMessage(QStringLiteral("Ошибка открытия файла!"));
        return;
    }
    FR->SetFramesBuf(1);
    FR->ResizeVideoBuf();
    // mkdir just returns false when the folder already exists, so repeated exports go on.
    QDir().mkdir(PictureFolder(video));
    BUSY2 = false;
    SCENE = 1;
    BitBtn1->setEnabled(false);
    Timer1->start();
}

void TForm4::Timer1Timer(QObject *) {
    // A GIF can take longer than the 100 ms interval, and ShowMessage runs its own event loop, so
    // ticks can arrive while one is still working.
    if (BUSY2) return;
    BUSY2 = true;
    const TStringGrid *grid = Form3->StringGrid1;
    const int rows = grid->RowCount();
    if (SCENE < rows) {
        const UnicodeString start = grid->Cell(1, SCENE), length = grid->Cell(2, SCENE);
        const UnicodeString file = SceneFileName(Form1->OpenDialog1FileName(), start, length);
        // A GIF is written unless "Оставлять" is chosen and the file already exists.
        if (!(RadioGroup1ItemIndex() == 0 && QFileInfo::exists(file))) {
            if (MakeSceneGif(*FR, DecimalSecondsValue(start), DecimalSecondsValue(length), file) ==
                SceneGifResult::GetDataError) {
                ShowMessage(QStringLiteral("Get data error!"));
                // The return leaves BUSY2 set, so any tick still queued does nothing.
                Finish1Click(Finish1);
                return;
            }
        }
        setWindowTitle(QString::fromUtf16(kCaption) + QStringLiteral(": %1 из %2").arg(SCENE).arg(rows - 1));
        ProgressBar1->setValue(SCENE);
    }
    // With 5 rows, SCENE moving from 4 to 5 reaches rows and finishes the export; otherwise BUSY2
    // is cleared for the next tick.
    SCENE += 1;
    if (SCENE >= rows)
        Finish1Click(Finish1);
    else
        BUSY2 = false;
}

void TForm4::Finish1Click(QObject *) {
    if (Timer1->isActive()) Timer1->stop();
    if (FR->Opened) FR->Close();
    ShowMessage(QStringLiteral("Экспорт завершён"));
    // This calls the base reject directly so the dialog closes without going back through
    // TForm4::reject.
    QDialog::reject();
}

void TForm4::BitBtn3Click(QObject *) {
    if (Timer1->isActive())
        Finish1Click(Finish1);
    else
        QDialog::reject();
}

}  // namespace episodra
