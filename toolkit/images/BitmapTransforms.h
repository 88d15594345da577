#pragma once
// Pixel-by-pixel transforms of 24-bit pictures: copy, mirror, flip, nearest-neighbour resize,
// colour correction, quarter turns, two crops, a logo mark, interlacing and a turned, zoomed
// window.
//
// The caller owns every picture; a function given a source and a destination changes only the
// destination (bitmapMakeInterlace may resize its second field). Pixels are 3 bytes, blue,
// green, red. Colours are TColor values 0x00BBGGRR. Integer divisions truncate toward zero.
//
// Outside their domains (destinations smaller than 2 x 2 for the scalers, empty sources,
// negative sizes, extreme gamma or zoom) the functions still never divide by zero and never
// touch memory outside a picture; what they produce there is said at each function.
#include "platform/picture/TBitmap.h"

// dst = src scaled into dst's current size: dst(x, y) = src((Ws-1)*x/(Wd-1), (Hs-1)*y/(Hd-1)),
// so corners land on corners. A destination one pixel wide or high reads column or row 0 there;
// an empty source or destination leaves dst as it is.
void bitmapCopyRect(const TBitmap &src, TBitmap &dst);

// dst = the w x h rectangle at (x, y), first clamped into src: x and y held inside src, the
// size at least 1 and at most what is left of src from there. An empty src leaves dst as it is.
void bitmapCrop(const TBitmap &src, TBitmap &dst, int x, int y, int w, int h);
// dst = the w x h rectangle at (x, y) without clamping; what lies outside src is color.
// Negative sizes count as 0.
void bitmapCrop(const TBitmap &src, TBitmap &dst, int x, int y, int w, int h, int color);
