// The middle-click jump, the single view's own playback and loop, and the mirrored volume bars.
#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QSlider>

#include "grid_fixture.h"
#include "platform/media/WaveVolume.h"
#include "platform/text/FloatText.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TStatusBar.h"

using namespace tessaly;
using gridtest::GridWindow;
using namespace std::chrono_literals;

namespace {
// A middle click at a point of Panel1, then one poll.
void MiddleClickAt(TForm1 &form, QPoint at) {
    // The cursor is also moved onto the point, not only the click events: a later test shows that
    // a poll with the cursor over a cell must still open nothing, so these tests keep the cursor
    // and the click on the same point.
    QCursor::setPos(form.Panel1->mapToGlobal(at));
    QTest::mousePress(form.Panel1, Qt::MiddleButton, {}, at);
    QTest::mouseRelease(form.Panel1, Qt::MiddleButton, {}, at);
    // The poll runs at once, so each call is a full click that Timer1Timer has already acted on.
    form.Timer1Timer(nullptr);
}

// Integer halves of the cell's layout rectangle, e.g. left 10 and width 101 give x 60.
QPoint CellCentre(int i) { return {_Left[i] + _Width[i] / 2, _Top[i] + _Height[i] / 2}; }

// Device 0's volume as one word, left channel in the low 16 bits and right in the high 16. If the
// call fails, this stays 0.
std::uint32_t DeviceVolume() {
    std::uint32_t v = 0;
    waveOutGetVolume(0, &v);
    return v;
}
}  // namespace

TEST_F(GridWindow, MiddleClickOnACellOpensThatMomentInTheSingleView) {
    OpenGrid(test::Video({.width = 320, .height = 240, .seconds = 18}));
    ASSERT_TRUE(OPENED);
    form->Timer1Timer(nullptr);

    // One pixel left of cell 1's picture lies in the black gap between cells, so no cell is under
    // the click.
    MiddleClickAt(*form, {_Left[1] - 1, _Top[1] + 5});  // between two pictures
    EXPECT_FALSE(OPENED1);
    EXPECT_FALSE(PAUSED);
    form->SetActivePage(0);  // on the file list
    MiddleClickAt(*form, CellCentre(4));
    EXPECT_FALSE(OPENED1);
    EXPECT_FALSE(PAUSED);
    form->SetActivePage(1);

    // The grid plays on first, so the moment taken from cell 4 is past its segment's start and
    // before cell 5's.
    Poll(400ms);
    MiddleClickAt(*form, CellCentre(4));
    ASSERT_TRUE(OPENED1);
    EXPECT_TRUE(PAUSED);
    EXPECT_EQ(form->PageControl1->currentIndex(), 2);
    EXPECT_GT(CurrentSec, POSITION[4]);
    EXPECT_LT(CurrentSec, POSITION[5]);
    LONGLONG p = 0;
    g_pSeek1->GetCurrentPosition(&p);
    // GetCurrentPosition counts in 100 ns units, so dividing by 1e7 gives seconds.
    EXPECT_NEAR(p / 1e7, CurrentSec, 0.1);
    EXPECT_EQ(pVidWin1->Widget()->parentWidget(), form->Panel3);
    // The single view keeps the film's aspect inside its page.
    EXPECT_NEAR(static_cast<double>(form->Panel3->width()) / form->Panel3->height(), 320.0 / 240.0, 0.02);
    EXPECT_EQ(pVidWin1->Widget()->size(), form->Panel3->size());

    form->Timer1Timer(nullptr);
    // An 18 s film keeps the shown position under one minute.
    EXPECT_TRUE(form->StatusBar1->PanelText(1).startsWith(QStringLiteral("Позиция: 0:00:")));

    // A click on page 2 does nothing; back on the grid page a click on another cell replaces
    // the single view, without pausing the paused grid again.
    MiddleClickAt(*form, CellCentre(7));
    // On page 2 the click is ignored, so CurrentSec stays near cell 4's moment. The 2 s tolerance
    // allows for the single view's own playback.
    EXPECT_NEAR(CurrentSec, POSITION[4], 2.0);
    // setCurrentIndex acts as a user's page change, unlike SetActivePage, and that pause is what
    // the next click must lift.
    form->PageControl1->setCurrentIndex(1);  // leaving page 2 by hand pauses the single view
    EXPECT_TRUE(PAUSED1);
    MiddleClickAt(*form, CellCentre(7));
    EXPECT_TRUE(OPENED1);
    EXPECT_FALSE(PAUSED1);
    EXPECT_GE(CurrentSec, POSITION[7]);
    EXPECT_LT(CurrentSec, POSITION[8]);
}

// The middle click is made while the grid is stopped. Once the grid is open again, a poll with the
// cursor over a cell must not act on that old click.
TEST_F(GridWindow, MiddleClickWhileTheGridIsClosedIsNotTakenOnceItOpens) {
    const QString film = test::Video({.width = 320, .height = 240, .seconds = 18});
    OpenGrid(film);
    form->Timer1Timer(nullptr);
    form->Stop1Click(nullptr);
    QTest::mousePress(form->Panel1, Qt::MiddleButton, {}, {50, 50});
    QTest::mouseRelease(form->Panel1, Qt::MiddleButton, {}, {50, 50});
    form->Timer1Timer(nullptr);
    OpenGrid(film);
    ASSERT_TRUE(OPENED);
    QCursor::setPos(form->Panel1->mapToGlobal(CellCentre(4)));
    form->Timer1Timer(nullptr);
    EXPECT_FALSE(OPENED1);
    EXPECT_FALSE(PAUSED);
}

TEST_F(GridWindow, SingleViewLoopsOverTheWholeFilmAndSeeksFromItsBar) {
    // The view starts 0.7 s before the end of a 4 s film. 40 ticks of 200 ms give about 8 s for it
    // to wrap, which is seen when the position falls below 1 s (10,000,000 units).
    OpenGrid(test::Video({.width = 320, .height = 240, .seconds = 4}));
    ASSERT_TRUE(OPENED);
    form->SetActivePage(2);
    CurrentSec = 3.3;
    form->Openone1Click(nullptr);
    ASSERT_TRUE(OPENED1);
    bool looped = false;
    for (int tick = 0; tick < 40 && !looped; ++tick) {
        test::Pump(200ms);
        form->Timer1Timer(nullptr);
        LONGLONG p = 0;
        g_pSeek1->GetCurrentPosition(&p);
        looped = p < 10000000;
    }
    EXPECT_TRUE(looped);
    EXPECT_FALSE(PAUSED1);

    form->Pauseone1Click(nullptr);
    const int width = form->ProgressBar2->width();
    form->ProgressBar2MouseDown(Qt::LeftButton, width / 4, 5);
    // The bar runs in thousandths with integer division: a width of 200 clicked at 50 gives 1000 ×
    // 50 / 200 = 250.
    EXPECT_EQ(form->ProgressBar2->value(), 1000 * (width / 4) / width);
    test::Pump(200ms);
    LONGLONG p = 0;
    g_pSeek1->GetCurrentPosition(&p);
    // The same share of the 4 s film: 50 of 200 is 0.25 × 4 = 1.0 s.
    EXPECT_NEAR(p / 1e7, static_cast<double>(width / 4) / width * 4.0, 0.05);
    form->Rewindone1Click(nullptr);
    test::Pump(200ms);
    g_pSeek1->GetCurrentPosition(&p);
    EXPECT_NEAR(p / 1e7, 0.0, 0.05);
    EXPECT_TRUE(PAUSED1) << "rewinding keeps the pause";
    form->Playone1Click(nullptr);
    EXPECT_FALSE(PAUSED1);

    form->Stop1Click(nullptr);  // closing the grid closes the single view
    EXPECT_FALSE(OPENED1);
}

TEST_F(GridWindow, VolumeBarsMirrorEachOtherAndTheSystemVolume) {
    form->TrackBar1->setValue(33);
    // 33 maps to 21626 per channel. Multiplying by 0x10001 copies it into both 16-bit halves.
    EXPECT_EQ(DeviceVolume(), 21626u * 0x10001u);
    EXPECT_EQ(form->TrackBar3->value(), 33);
    EXPECT_EQ(form->GroupBox1->title(), QStringLiteral("Громкость: 33"));
    EXPECT_EQ(form->GroupBox3->title(), QStringLiteral("Громкость: 33"));
    form->Timer1Timer(nullptr);
    EXPECT_EQ(form->TrackBar1->value(), 33) << "the poll reads back what the bar set";

    // The channels are set apart: left 49151 (75), right 1000.
    waveOutSetVolume(0, 49151u | (1000u << 16));  // changed elsewhere, channels apart
    form->Timer1Timer(nullptr);
    EXPECT_EQ(form->TrackBar1->value(), 75);
    EXPECT_EQ(form->TrackBar3->value(), 75);
    // The poll writes the left level back to both channels.
    EXPECT_EQ(DeviceVolume(), 49151u * 0x10001u) << "the right channel follows the left";

    form->Middle1Click(nullptr);  // the page-2 bar's menu acts on the page-1 bar
    EXPECT_EQ(form->TrackBar3->value(), 50);
    EXPECT_EQ(form->GroupBox3->title(), QStringLiteral("Громкость: 50"));
    EXPECT_EQ(DeviceVolume(), 32767u * 0x10001u);

    form->TrackBar3->setValue(100);
    EXPECT_EQ(form->TrackBar1->value(), 100);
    // 100 maps to 65535 on both channels, which is every bit set.
    EXPECT_EQ(DeviceVolume(), 0xFFFFFFFFu);
    form->Mute1Click(nullptr);
    EXPECT_EQ(DeviceVolume(), 0u);
    EXPECT_EQ(form->GroupBox1->title(), QStringLiteral("Громкость: 0"));
    form->Maximum1Click(nullptr);
}

TEST_F(GridWindow, PresetMenusSetTheirBars) {
    const struct {
        QMenu *menu;
        const char *item;
        QSlider *bar;
        int position;
    } presets[] = {
        {form->PopupMenu2, "Выключить", form->TrackBar1, 0},    {form->PopupMenu2, "Средняя", form->TrackBar1, 50},
        {form->PopupMenu2, "Максимальная", form->TrackBar1, 100}, {form->PopupMenu3, "Минимальная", form->TrackBar2, -9},
        {form->PopupMenu3, "Максимальная", form->TrackBar2, 6},   {form->PopupMenu3, "Обычная", form->TrackBar2, 0},
        {form->PopupMenu4, "Минимальная", form->TrackBar4, -9},   {form->PopupMenu4, "Максимальная", form->TrackBar4, 6},
        {form->PopupMenu4, "Обычная", form->TrackBar4, 0},
    };
    for (const auto &p : presets) {
        QAction *item = nullptr;
        // When two actions share the text, the last one wins. When none matches, the assertion
        // below stops the test.
        for (QAction *a : p.menu->actions())
            if (a->text() == QString::fromUtf8(p.item)) item = a;
        ASSERT_NE(item, nullptr) << p.item;
        item->trigger();
        EXPECT_EQ(p.bar->value(), p.position) << p.item;
    }
    // The last TrackBar1 preset set 100, and TrackBar3 mirrors it.
    EXPECT_EQ(form->TrackBar3->value(), 100) << "the page-2 volume bar follows";
    form->Minimum1Click(nullptr);
    // The speed bar's lowest position is 0.1, shown with the user locale's decimal point.
    EXPECT_EQ(form->GroupBox2->title(), QStringLiteral("Скорость: 0.1").replace('.', UserLocale().decimalPoint()));
    EXPECT_EQ(Speed1, 1.0) << "the grid's presets leave the single view's speed alone";
}
