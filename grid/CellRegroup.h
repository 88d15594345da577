#pragma once
// Keeps the grid's cells in step across a grid-wide seek. An exact seek takes longer the
// further its target lies from the key frame before it, so cells sought while running would
// start again at different moments and drift apart loop after loop. Each cell is held on its
// new frame as soon as it has landed and moves on; once every cell has, they all run together.
#include <QObject>
#include <QTimer>
#include <vector>

namespace tessaly {

class CellRegroup : public QObject {
public:
    explicit CellRegroup(QObject *parent = nullptr);

    // Seeks every cell to the same offset (seconds) into its segment; a running grid is then
    // held until every cell has landed.
    void SeekCells(double offsetSec);
    bool Active() const { return timer_.isActive(); }
    // Forgets a regrouping under way (the grid is closed).
    void Cancel() { timer_.stop(); }

private:
    void tick();
    void finish();

    QTimer timer_;
    std::vector<double> targets_;
    std::vector<bool> landed_;
    int ticks_ = 0;
};

}  // namespace tessaly
