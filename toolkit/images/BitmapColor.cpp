#include <cmath>

#include "toolkit/images/BitmapTransforms.h"

namespace {
// One channel through the steps in their order; the arithmetic is kept exactly as it is
// written, since its rounding shows in the results (a tiny gamma lowers some values by one).
int corrected(int p, double a, double b, double c) {
    double v = p / 255.0;
    const double ka = a < 0 ? 100 : 30;
    v = (v * (a + ka)) / ka;
    const double kb = b < 0 ? 100 : 30;
    v = ((v - 0.5) * (b + kb)) / kb + 0.5;
    v = std::max(v, 0.0);
    const double kc = c < 0 ? 120 : 20;
    if (c + kc > 0)
        v = std::pow(v, kc / (c + kc));
    else if (v < 1)
        v = 0;  // the exponent's limit is infinite: everything below full goes to black
    if (v > 1)
        return 255;
    if (!(v >= 0))
        return 0;  // not a number (from arguments that are none)
    return int(std::trunc(v * 255));
}
}  // namespace

void getColor(int &first, int &second, int &third, double a, double b, double c) {
    if (a == 0 && b == 0 && c == 0)
        return;
    first = corrected(first, a, b, c);
    second = corrected(second, a, b, c);
    third = corrected(third, a, b, c);
}

void bitmapColor(TBitmap &bmp, double a, double b, double c) {
    if (a == 0 && b == 0 && c == 0)
        return;
    for (int y = 0; y < bmp.Height() && bmp.Width() > 0; ++y) {
        std::uint8_t *p = bmp.ScanLine(y);
        for (int x = 0; x < bmp.Width(); ++x, p += 3) {
            int blue = p[0], green = p[1], red = p[2];
            getColor(blue, green, red, a, b, c);
            p[0] = std::uint8_t(blue);
            p[1] = std::uint8_t(green);
            p[2] = std::uint8_t(red);
        }
    }
}
