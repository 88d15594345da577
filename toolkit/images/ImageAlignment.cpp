/*
 * Bilinear sampling, two difference measures built on it, two searches that minimise those
 * measures, and a resampler that applies the transform they find. Each measure walks a grid,
 * samples through bitmapGetPixelValue, skips points that fall outside and averages the rest
 * through measure(). fitBitmapsCenter moves only the shift over the windowed measure, fitBitmaps
 * moves shift, scale and angle over the whole-picture measure, and doTranslationsBtmap resamples a
 * buffer through the same Transform.
 */
#include "toolkit/images/ImageAlignment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr double kPi = 3.14159265358979323846;

const std::uint8_t *pixel(const std::uint8_t *buffer, int W, int x, int y) {
    return buffer + 3 * (static_cast<std::ptrdiff_t>(y) * W + x);
}

int channelDifference(const std::uint8_t *a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return std::abs(a[0] - b) + std::abs(a[1] - g) + std::abs(a[2] - r);
}

// The transform of a point about a centre, with the angle's sine and cosine worked out once.
struct Transform {
    double dx, dy, scale, cosA, sinA, cx, cy;

    Transform(double dx_, double dy_, double scale_, double angle, double cx_, double cy_)
        : dx(dx_), dy(dy_), scale(scale_), cx(cx_), cy(cy_) {
        const double radians = angle / 180 * kPi;
        cosA = std::cos(radians);
        sinA = std::sin(radians);
    }

    // The point is shifted, then scaled about the centre, then turned: with dx 1, scale 1, angle
    // 90 and centre (5, 5), the point (5, 5) goes to (5, 6).
    void map(double x, double y, double &xOut, double &yOut) const {
        const double u = (x + dx - cx) * scale;
        const double v = (y + dy - cy) * scale;
        xOut = u * cosA - v * sinA + cx;
        yOut = u * sinA + v * cosA + cy;
    }
};

// The sum is a 32-bit signed number, and past about 2.8 million points of large differences
// it goes round. It is added up unsigned, where going round is defined, and read as signed at
// the end (modulo 2^32 since C++20): the same 32-bit value, without the signed overflow.
using Sum = std::uint32_t;

// The mean of nothing is not a number, as it should be: 0.0 / 0 in doubles.
double measure(Sum sum, int count) {
    // The sum is read as signed, then averaged over the points and over the three channels: a sum
    // of 30 over 2 points gives 5.
    return static_cast<double>(static_cast<std::int32_t>(sum)) / count / 3.0;
}

double overlap(double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}
}  // namespace

bool bitmapGetPixelValue(const std::uint8_t *buffer, int W, int H, double x, double y,
                         std::uint8_t &r, std::uint8_t &g, std::uint8_t &b) {
    // The test is written as a negation so that a coordinate that is not a number, which fails
    // every comparison, lands here too.
    if (!(x >= 0 && x <= W - 1 && y >= 0 && y <= H - 1)) {
        r = g = b = 0;
        return false;
    }
    const int xi = static_cast<int>(std::floor(x));
    const int yi = static_cast<int>(std::floor(y));
    const double fx = x - xi;
    const double fy = y - yi;
    // In the last column or row the missing neighbour has weight 0: the pixel itself stands in.
    const int xn = std::min(xi + 1, W - 1);
    const int yn = std::min(yi + 1, H - 1);
    const std::uint8_t *p00 = pixel(buffer, W, xi, yi);
    const std::uint8_t *p10 = pixel(buffer, W, xn, yi);
    const std::uint8_t *p01 = pixel(buffer, W, xi, yn);
    const std::uint8_t *p11 = pixel(buffer, W, xn, yn);
    std::uint8_t value[3];
    for (int c = 0; c < 3; ++c) {
        const double top = p00[c] + (p10[c] - p00[c]) * fx;
        const double bottom = p01[c] + (p11[c] - p01[c]) * fx;
        const double left = p00[c] + (p01[c] - p00[c]) * fy;
        const double right = p10[c] + (p11[c] - p10[c]) * fy;
        // With p00 0, p10 100, p01 0, p11 100, fx 0.25 and fy 0.5, both orders give 25; in exact
        // arithmetic the two orders always agree.
        const double v = ((top + (bottom - top) * fy) + (left + (right - left) * fx)) * 0.5;
        value[c] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::trunc(v)), 0, 255));
    }
    b = value[0];
    g = value[1];
    r = value[2];
    return true;
}

double fitBitmapsGetDelta(const std::uint8_t *A, const std::uint8_t *B, int W, int H, double dx,
                          double dy, int w, int h, int nx, int ny) {
    const int offx = (W - w) / 2;
    const int offy = (H - h) / 2;
    Sum sum = 0;
    int count = 0;
    for (int j = 0; j < ny; ++j) {
        // The grid includes both window edges: h 60 and ny 4 give rows offy + 0, 20, 40 and 60.
        const int yy = offy + (j * h) / (ny - 1);
        for (int i = 0; i < nx; ++i) {
            const int xx = offx + (i * w) / (nx - 1);
            // A window larger than the picture makes the offsets negative; such points are
            // skipped, not counted.
            if (xx < 0 || xx > W - 1 || yy < 0 || yy > H - 1) continue;
            std::uint8_t r, g, b;
            if (!bitmapGetPixelValue(B, W, H, xx + dx, yy + dy, r, g, b)) continue;
            sum += Sum(channelDifference(pixel(A, W, xx, yy), r, g, b));
            ++count;
        }
    }
    return measure(sum, count);
}

double fitBitmapsGetDelta(const std::uint8_t *A, const std::uint8_t *B, int W, int H, double dx,
                          double dy, double scale, double angle, int nx, int ny) {
    // The centre comes from integer division, so W 101 gives 50 here against 50.5 in
    // doTranslationsBtmap.
    const Transform t(dx, dy, scale, angle, W / 2, H / 2);
    Sum sum = 0;
    int count = 0;
    for (int j = 0; j < ny; ++j) {
        // The grid spans A edge to edge: H 101 and ny 5 give rows 0, 25, 50, 75 and 100.
        const double ya = static_cast<double>(H - 1) * j / (ny - 1);
        for (int i = 0; i < nx; ++i) {
            const double xa = static_cast<double>(W - 1) * i / (nx - 1);
            double xb, yb;
            t.map(xa, ya, xb, yb);
            // This is stricter than the sampler's own range: B's last column and row are not
            // counted.
            if (!(xb >= 0 && xb < W - 1 && yb >= 0 && yb < H - 1)) continue;
            std::uint8_t ra, ga, ba, rb, gb, bb;
            bitmapGetPixelValue(A, W, H, xa, ya, ra, ga, ba);
            bitmapGetPixelValue(B, W, H, xb, yb, rb, gb, bb);
            sum += Sum(std::abs(ba - bb) + std::abs(ga - gb) + std::abs(ra - rb));
            ++count;
        }
    }
    return measure(sum, count);
}

double fitBitmapsCenter(const std::uint8_t *A, const std::uint8_t *B, int W, int H, double &dx,
                        double &dy, int w, int h, int nx, int ny, double eps, double step) {
    const auto M = [&](double x, double y) {
        return fitBitmapsGetDelta(A, B, W, H, x, y, w, h, nx, ny);
    };
    double d = M(dx, dy);
    for (;;) {
        // These are forward differences, positive where a step up lowers the measure. Since gx *
        // step equals the drop itself, a drop of 2 moves dx by 2.
        const double gx = (d - M(dx + step, dy)) / step;
        const double gy = (d - M(dx, dy + step)) / step;
        const double px = dx + gx * step;
        const double py = dy + gy * step;
        const double dN = M(px, py);
        // The search stops once the proposed move is below eps on both axes, and takes the
        // proposal only if it is better.
        if (std::abs(dx - px) < eps && std::abs(dy - py) < eps) {
            if (d > dN) {
                dx = px;
                dy = py;
                return dN;
            }
            return d;
        }
        // This is checked on the current shift, before the proposal is taken; w / 2 and h / 2 are
        // integer divisions.
        if (dy < -(h / 2) || dy > h / 2 || dx < -(w / 2) || dx > w / 2) return -1000.0;
        if (d > dN) {
            dx = px;
            dy = py;
            d = dN;
        } else {
            // A rejected proposal halves the step; d stays, and the gradient is probed again at
            // the smaller step.
            step = step * 0.5;
            // A measure that is not a number can never improve, and a step of nothing gives
            // no gradient: the search has gone as far as it can.
            if (std::isnan(d) || !(step > 0)) return d;
        }
    }
}

double fitBitmaps(const std::uint8_t *A, const std::uint8_t *B, int W, int H, double &dx,
                  double &dy, double &scale, double &angle, int nx, int ny, double stepDx,
                  double epsDx, double stepDy, double epsDy, double stepScale, double epsScale,
                  double stepAngle, double epsAngle) {
    double p[4] = {dx, dy, scale, angle};
    const double steps[4] = {stepDx, stepDy, stepScale, stepAngle};
    const double eps[4] = {epsDx, epsDy, epsScale, epsAngle};
    const auto T = [&](const double *q) {
        return fitBitmapsGetDelta(A, B, W, H, q[0], q[1], q[2], q[3], nx, ny);
    };
    const auto store = [&] {
        dx = p[0];
        dy = p[1];
        scale = p[2];
        angle = p[3];
    };
    for (int pass = 0; pass < 201; ++pass) {
        const double start[4] = {p[0], p[1], p[2], p[3]};
        double d = 0;
        for (int k = 0; k < 4; ++k) {
            d = T(p);
            double s = steps[k];
            // Each step size is tried up, then down, and halved only when neither helps: step 1
            // with eps 0.1 tries sizes 1, 0.5, 0.25 and 0.125 before ending. A step below eps
            // still gets one try.
            do {
                double probe[4] = {p[0], p[1], p[2], p[3]};
                probe[k] = p[k] + s;
                const double up = T(probe);
                if (up < d) {
                    p[k] = probe[k];
                    d = up;
                    // Continue jumps to the loop test with s kept, so a size that succeeded is
                    // tried again.
                    continue;
                }
                probe[k] = p[k] - s;
                const double down = T(probe);
                if (down < d) {
                    p[k] = probe[k];
                    d = down;
                } else {
                    s = s * 0.5;
                }
            } while (s >= eps[k]);
        }
        store();
        bool converged = true;
        // The search has converged when no parameter moved by its eps or more during the whole
        // pass.
        for (int k = 0; k < 4; ++k) converged = converged && std::abs(p[k] - start[k]) < eps[k];
        // d is the measure at the final p, since each accepted probe updated it.
        if (converged) return d;
    }
    return -201.0;
}

void doTranslationsBtmap(const std::uint8_t *src, std::uint8_t *dst, int W, int H, double dx,
                         double dy, double scale, double angle) {
    const Transform t(dx, dy, scale, angle, W * 0.5, H * 0.5);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            std::uint8_t *out = dst + 3 * (static_cast<std::ptrdiff_t>(y) * W + x);
            double xs, ys;
            // Each destination pixel is mapped into the source, so every pixel of dst is written,
            // either by a sample or by red.
            t.map(x, y, xs, ys);
            if (xs >= 0 && xs < W - 1 && ys >= 0 && ys < H - 1) {
                bitmapGetPixelValue(src, W, H, xs, ys, out[2], out[1], out[0]);
            } else {
                out[0] = 0;
                out[1] = 0;
                out[2] = 255;
            }
        }
    }
}

void getRectColor(const std::uint8_t *buffer, int W, int H, double x1, double y1, double x2,
                  double y2, std::uint8_t output[3]) {
    double sum[3] = {0, 0, 0};
    // These are the cells the rectangle touches: x1 1.5 and x2 3.2 give columns 1 to 3 with
    // weights 0.5, 1 and 0.2, summing to the width 1.7.
    const int c0 = static_cast<int>(std::floor(x1)), c1 = static_cast<int>(std::ceil(x2)) - 1;
    const int r0 = static_cast<int>(std::floor(y1)), r1 = static_cast<int>(std::ceil(y2)) - 1;
    for (int r = r0; r <= r1; ++r) {
        const double wy = overlap(r, r + 1, y1, y2);
        for (int c = c0; c <= c1; ++c) {
            const double weight = overlap(c, c + 1, x1, x2) * wy;
            const std::uint8_t *p = pixel(buffer, W, c, r);
            for (int k = 0; k < 3; ++k) sum[k] += p[k] * weight;
        }
    }
    // Dividing the weighted sums by the area gives the mean, which is truncated and held at 255.
    const double area = (x2 - x1) * (y2 - y1);
    for (int k = 0; k < 3; ++k)
        output[k] = area == 0 ? 255
                              : static_cast<std::uint8_t>(std::min(255.0, std::trunc(sum[k] / area)));
}
