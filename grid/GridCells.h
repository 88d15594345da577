#pragma once
// The grid's cells: building one, releasing one, and acting on all open cells in index order.
#include <functional>

class QWidget;

namespace tessaly {

// Builds cell i's playback of PlayFile in its rectangle of the grid's panel, at the grid's
// speed, and starts it at its segment's start. 0 on success, else one of the PLAY_ codes; reads
// the film's whole seconds into DurationSec.
int PlayVideo(int i, QWidget *panel);
// Called with a cell's index once its playback stands (tests change the film between cells).
void SetCellBuiltHook(std::function<void(int)> hook);
// Start (seconds) of cell i's segment of a film of the given whole seconds in a grid of `items` cells.
double SegmentStart(int i, double durationSec, int items);
// Releases cell i's playback.
void CloseVideo(int i);

void RunCells();
void PauseCells();
// Every cell to the same offset (seconds) into its own segment.
void SeekCells(double offsetSec = 0.0);
void SetCellRates(double rate);
// Moves every cell's picture to its rectangle.
void PlaceCellWindows();

}  // namespace tessaly
