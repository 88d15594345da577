#pragma once
// What the speed bars' positions mean.

namespace tessaly {

// Speed bar position (-9 .. 6) to playback rate: tenths below 0, halves above, 1 at 0.
double SpeedForPosition(int position);

}  // namespace tessaly
