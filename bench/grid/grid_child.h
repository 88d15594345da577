#pragma once
// The measured side: Tessaly's own window playing an n x n grid, reporting on stdout.
#include <QString>

namespace bench {

// Opens the grid on the file, prints "ready <panel width> <panel height> <open seconds>" and
// "cells <segment seconds> <x>,<y>,<width>,<height>,<segment start>..." (each cell's picture in
// screen coordinates), prints "clk <CLOCK_MONOTONIC second> <phase>" every 50 ms while it plays
// (how far the last cell's clock is into its segment), "paused <CLOCK_MONOTONIC second>" as it
// pauses, "window <seconds> <seconds>" (the longest the window's thread was kept from its
// events while the grid opened, and while it played),
// plays for the given seconds printing "adv <seconds> <pictures>" every 200 ms (the media
// seconds the last cell has played so far, loops included, and the pictures every cell has
// drawn since the warm-up), then prints "result <real-time ratio> <loops> <spread> <still>":
// media seconds the last cell advanced per wall second over the whole run, the segment
// restarts seen, the largest difference between two cells' distances into their segments
// once paused, and the longest time one cell's picture stood still after the warm-up. Last it
// closes the grid and prints "closed <MiB> <MiB before the open> <seconds>": the resident
// memory once every engine is gone, beside that before the grid was opened, and how long the
// engines took to go.
int RunGridChild(int argc, char **argv, int n, const QString &file, double seconds, double warmUpSeconds);

}  // namespace bench
