#pragma once
// The measured side: Tessaly's own window playing an n x n grid, reporting on stdout.
#include <QString>

namespace bench {

// Opens the grid on the file, prints "ready <panel width> <panel height>", plays for the given
// seconds printing "adv <seconds>" (the media seconds the last cell has played so far) every
// 200 ms, then prints "result <real-time ratio> <loops> <spread>": media seconds the last cell
// advanced per wall second, the segment restarts seen, and the largest difference between two
// cells' distances into their segments once paused.
int RunGridChild(int argc, char **argv, int n, const QString &file, double seconds);

}  // namespace bench
