/*
 * Linear position-to-rate map: -3 gives 0.7, 2 gives 2.0.
 */
#include "grid/BarScales.h"

namespace tessaly {

double SpeedForPosition(int position) {
    if (position < 0) return 1 + position * 0.1;
    if (position > 0) return 1 + position * 0.5;
    return 1.0;
}

}  // namespace tessaly
