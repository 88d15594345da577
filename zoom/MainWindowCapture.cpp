// Key-point capture on the playing picture, the 50 ms tick that follows the key points, the
// row follow of the points table and the placement of the preview frame.
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "platform/kernel/KernelObjects.h"
#include "platform/media/DirectShow.h"
#include "platform/media/PlaybackHelpers.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TStatusBar.h"
#include "platform/ui/TStringGrid.h"
#include "toolkit/text/TextFunctions.h"
#include "zoom/rules/Effects.h"
#include "zoom/Globals.h"
#include "zoom/Interpolation.h"
#include "zoom/MainWindow.h"
#include "zoom/PointsWindow.h"
#include "zoom/PreviewFrame.h"
#include "zoom/PreviewGeometry.h"
#include "zoom/VideoPanel.h"

namespace lensfold {
namespace {
// Percent of a click along a panel side: 0 at the first pixel, 100 at the last. A side of
// fewer than two pixels has no such scale; the click then counts as the middle.
double percentAlong(int at, int size) { return size < 2 ? 50.0 : at * 100.0 / (size - 1); }
}  // namespace

// A capture stops the picture on the frame the user meant, and gives the engine a moment to
// settle there before the point is taken.
void TForm1::pauseAndWait() {
    if (PAUSED) return;
    Pause1Click(this);
    Sleep(static_cast<DWORD>(SleepInterval));
}

void TForm1::Panel2MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (!OPENED) return;
    Effect = EffectForModifiers(shift);
    switch (button) {
    case Qt::LeftButton:
        pauseAndWait();
        XX = percentAlong(x, Panel2->width());
        YY = percentAlong(y, Panel2->height());
        Form2->Addpoint1Click(this);
        break;
    case Qt::MiddleButton:
        pauseAndWait();
        XX = 50;
        YY = 50;
        SCALE = 100;
        Form2->Addpoint1Click(this);
        break;
    case Qt::RightButton:
        Play1Click(this);
        break;
    default:
        break;
    }
}

void TForm1::FormMouseWheel(Qt::KeyboardModifiers shift, int wheelDelta) {
    if (!OPENED) return;
    // One notch of 120 is two percentage points; away from the user enlarges.
    SCALE = std::clamp(SCALE + 2.0 * wheelDelta / 120.0, 10.0, 100.0);
    pauseAndWait();
    Effect = EffectForModifiers(shift);
    Form2->Addpoint1Click(this);
}

void TForm1::Timer1Timer(QObject *) {
    if (!OPENED) return;
    lensfold::pos = media::CurrentPosition(g_pSeek);
    const auto seconds = static_cast<std::int32_t>(lensfold::pos / media::kUnitsPerSecond);
    CurFrame = static_cast<std::int64_t>(lensfold::pos * fps / double(media::kUnitsPerSecond));
    CurTime = GetTimeForMovie(seconds, TimeTextForm::ClockOnly);
    StatusBar1->SetPanelText(1, QStringLiteral("Положение: ") + CurTime);
    StatusBar1->SetPanelText(3, QStringLiteral("Кадр: ") + NiceNumberView(static_cast<std::int32_t>(CurFrame)));
    ProgressBar1->setValue(seconds);
    if (pVidWin) pVidWin->SetWindowPosition(0, 0, Panel2->width(), Panel2->height());
    if (!BUSY) {
        const int row = ApplyKeyPoints(*Form2->StringGrid1);
        if (row > 0) followRow(row);
    }
    Showselection1Click(this);
}

void TForm1::followRow(int row) {
    if (Form2->StringGrid1->Row() == row) return;
    TABLE_ROW = row;
    if (!Timer4->isActive()) Timer4->start();
}

// While paused the selection stays where the user put it.
void TForm1::Timer4Timer(QObject *) {
    Timer4->stop();
    if (!PAUSED) Form2->StringGrid1->SetRow(TABLE_ROW);
}

void TForm1::Showselection1Click(QObject *) {
    const std::optional<QRect> frame = PlaceSelection(Panel2->width(), Panel2->height());
    if (!frame || !Form3) return;
    Form3->Place(QRect(frame->left(), frame->top(), std::max(frame->width(), 1), std::max(frame->height(), 1)));
}

}  // namespace lensfold
