#pragma once
// Sampling and alignment of pixel buffers: W x H pixels of 3 bytes (blue, green, red), rows
// without gaps, the top row first; pixel (x, y) starts at byte 3 * (y * W + x). The caller owns
// every buffer; two buffers passed together (A, then B) have the same size.
//
// A measure is the mean absolute difference per colour channel over the counted points (0 for
// equal pictures, 255 at most); over no counted point it is not a number.
//
// A transform maps a point (x, y) of A to B about a centre (cx, cy):
//   u = (x + dx - cx) * scale, v = (y + dy - cy) * scale,
//   x' = u cos a - v sin a + cx, y' = u sin a + v cos a + cy   (a = angle in degrees).
// The transform measure takes the centre in whole pixels (W div 2, H div 2), the resampling as
// real numbers (W / 2, H / 2).
#include <cstdint>

// Bilinear value at a real point: the mean of interpolating along x first and along y first,
// truncated. False, with 0, 0, 0, for a point outside 0 .. W - 1 by 0 .. H - 1 (or not a number).
bool bitmapGetPixelValue(const std::uint8_t *buffer, int W, int H, double x, double y,
                         std::uint8_t &r, std::uint8_t &g, std::uint8_t &b);

// Shift measure over an nx by ny grid (nx, ny >= 2) on the w x h window centred in the
// pictures: A read at each grid point, B sampled at the point shifted by (dx, dy).
double fitBitmapsGetDelta(const std::uint8_t *A, const std::uint8_t *B, int W, int H, double dx,
                          double dy, int w, int h, int nx, int ny);
// Transform measure over an nx by ny grid spanning the whole of A.
double fitBitmapsGetDelta(const std::uint8_t *A, const std::uint8_t *B, int W, int H, double dx,
                          double dy, double scale, double angle, int nx, int ny);

// Gradient search for the shift with the smallest shift measure, from the dx, dy given; the
// result is that measure, or -1000.0 once the shift leaves half the window. It ends too when
// its step has shrunk to nothing or the measure is not a number (a grid on which no point
// counts), returning the measure reached.
double fitBitmapsCenter(const std::uint8_t *A, const std::uint8_t *B, int W, int H, double &dx,
                        double &dy, int w, int h, int nx, int ny, double eps, double step);

// Coordinate pattern search over shift, scale and angle (in this order each pass), each with
// its own step and eps; the result is the transform measure reached, or -201.0 when 201 passes
// do not converge. The references hold the last parameters in either case.
double fitBitmaps(const std::uint8_t *A, const std::uint8_t *B, int W, int H, double &dx,
                  double &dy, double &scale, double &angle, int nx, int ny, double stepDx,
                  double epsDx, double stepDy, double epsDy, double stepScale, double epsScale,
                  double stepAngle, double epsAngle);

// Resamples src through the transform into dst (same size); pixels whose source point falls
// outside (the last column and row included) are pure red.
void doTranslationsBtmap(const std::uint8_t *src, std::uint8_t *dst, int W, int H, double dx,
                         double dy, double scale, double angle);

// Area-weighted mean colour (blue, green, red) of the rectangle [x1, x2] x [y1, y2], which lies
// inside the picture; white for a rectangle without area.
void getRectColor(const std::uint8_t *buffer, int W, int H, double x1, double y1, double x2,
                  double y2, std::uint8_t output[3]);
