#include "grid/CellRegroup.h"

#include "grid/CellPlayback.h"
#include "grid/Globals.h"
#include "grid/GridCells.h"
#include "platform/media/PlaybackHelpers.h"
#include "platform/ui/Application.h"

namespace tessaly {

namespace {
constexpr int kTickMs = 5;
// A cell whose seek is never seen shown does not hold the others for long.
constexpr int kPatienceTicks = 2000 / kTickMs;
}  // namespace

CellRegroup::CellRegroup(QObject *parent) : QObject(parent) {
    timer_.setInterval(kTickMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, Guarded([this] { tick(); }));
}

void CellRegroup::SeekCells(double offsetSec) {
    const bool running = OPENED && !PAUSED;
    // A running grid stands while its cells land, each on its new picture.
    if (running) PauseCells();
    tessaly::SeekCells(offsetSec);
    if (!running) {
        // A paused grid lands while it waits; it starts together when it is run.
        timer_.stop();
        return;
    }
    StartTogether();
}

void CellRegroup::StartTogether() {
    if (!OPENED || PAUSED) {
        timer_.stop();
        return;
    }
    landed_.assign(ITEMS, false);
    ticks_ = 0;
    timer_.start();
}

bool CellRegroup::landed(int i) const {
    OAFilterState state = State_Paused;
    return !pControl[i] || pControl[i]->GetState(0, &state) != VFW_S_STATE_INTERMEDIATE;
}

void CellRegroup::tick() {
    // Paused or closed meanwhile: whoever did that decides what runs next.
    if (!OPENED || PAUSED || static_cast<int>(landed_.size()) != ITEMS) {
        timer_.stop();
        return;
    }
    bool all = true;
    for (int i = 0; i < ITEMS; ++i) {
        if (!landed_[i]) landed_[i] = landed(i);
        all = all && landed_[i];
    }
    if (all || ++ticks_ >= kPatienceTicks) finish();
}

void CellRegroup::finish() {
    timer_.stop();
    RunCells();
    if (ran_) ran_();
}

}  // namespace tessaly
