#pragma once
// Keeps the grid's cells in step across a grid-wide seek. An exact seek takes longer the
// further its target lies from the key frame before it, so cells sought while running would
// start again at different moments and drift apart loop after loop. A running grid is paused
// for the seek, each cell stands on its new frame as soon as it has landed, and once every
// cell has, they all run together.
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace tessaly {

class CellRegroup : public QObject {
public:
    explicit CellRegroup(QObject *parent = nullptr);

    // Seeks every cell to the same offset (seconds) into its segment; a running grid is held
    // until every cell has landed.
    void SeekCells(double offsetSec);
    // Every cell has just been sought and paused (the grid is being opened): once all stand on
    // their new frames, a running grid runs them together. Nothing is sought a second time.
    void StartTogether();
    bool Active() const { return timer_.isActive(); }
    // Forgets a regrouping under way (the grid is closed).
    void Cancel() { timer_.stop(); }
    // Heard each time the landed cells are run together.
    void OnRunTogether(std::function<void()> ran) { ran_ = std::move(ran); }

private:
    // The paused cell's graph says when its seek is shown.
    bool landed(int i) const;
    void tick();
    void finish();

    QTimer timer_;
    std::function<void()> ran_;
    std::vector<bool> landed_;
    int ticks_ = 0;
};

}  // namespace tessaly
