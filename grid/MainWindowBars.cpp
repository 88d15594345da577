// The volume bars (two views of the one system volume) and the speed bars (one for the grid,
// one for the single view), with their preset menus.
#include <QGroupBox>
#include <QSlider>

#include "grid/BarScales.h"
#include "grid/CellLoop.h"
#include "grid/Globals.h"
#include "grid/GridCells.h"
#include "grid/MainWindow.h"
#include "platform/media/PlaybackHelpers.h"
#include "platform/media/WaveVolume.h"
#include "platform/text/FloatText.h"

namespace tessaly {

namespace {
// One volume bar moved: the device follows, and the other bar mirrors it (its own change
// then finds this bar already in place, which ends the chain).
void volumeBarChanged(QSlider *moved, QGroupBox *movedBox, QSlider *other, QGroupBox *otherBox) {
    const int pos = moved->value();
    // Whole hundredths of the full level, the same on both channels.
    waveOutSetVolume(0, media::WaveVolumeForBar(pos, 0.01));
    movedBox->setTitle(QStringLiteral("Громкость: %1").arg(pos));
    other->setValue(pos);
    otherBox->setTitle(QStringLiteral("Громкость: %1").arg(other->value()));
}

QString speedCaption(double speed) { return QStringLiteral("Скорость: ") + FloatToStr(speed); }
}  // namespace

void TForm1::TrackBar1Change(QObject *) { volumeBarChanged(TrackBar1, GroupBox1, TrackBar3, GroupBox3); }

void TForm1::TrackBar3Change(QObject *) { volumeBarChanged(TrackBar3, GroupBox3, TrackBar1, GroupBox1); }

void TForm1::TrackBar2Change(QObject *) {
    Speed = SpeedForPosition(TrackBar2->value());
    if (OPENED) {
        SetCellRates(Speed);
        loop_->SetRate(Speed);
    }
    GroupBox2->setTitle(speedCaption(Speed));
}

void TForm1::TrackBar4Change(QObject *) {
    Speed1 = SpeedForPosition(TrackBar4->value());
    if (OPENED1 && g_pSeek1) g_pSeek1->SetRate(Speed1);
    GroupBox4->setTitle(speedCaption(Speed1));
}

void TForm1::Mute1Click(QObject *) { TrackBar1->setValue(0); }
void TForm1::Middle1Click(QObject *) { TrackBar1->setValue(50); }
void TForm1::Maximum1Click(QObject *) { TrackBar1->setValue(100); }
void TForm1::Minimum1Click(QObject *) { TrackBar2->setValue(-9); }
void TForm1::Normal1Click(QObject *) { TrackBar2->setValue(0); }
void TForm1::Maximum2Click(QObject *) { TrackBar2->setValue(6); }
void TForm1::Minimum2Click(QObject *) { TrackBar4->setValue(-9); }
void TForm1::Normal2Click(QObject *) { TrackBar4->setValue(0); }
void TForm1::Maximum3Click(QObject *) { TrackBar4->setValue(6); }

}  // namespace tessaly
