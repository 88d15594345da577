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

// dst = src with src's size; dst = src mirrored left to right; dst = src upside down.
void bitmapCopy(const TBitmap &src, TBitmap &dst);
void bitmapMirrorVert(const TBitmap &src, TBitmap &dst);
void bitmapMirrorHor(const TBitmap &src, TBitmap &dst);

// dst = src turned clockwise by 0, 90, 180 or 270 degrees, made 24-bit; any other angle leaves
// dst as it is. For 90 and 270 the source is read whole before dst is resized, so src and dst
// may be one picture there.
void bitmapRotate(const TBitmap &src, TBitmap &dst, int angle);

// Gain a, contrast b and gamma c applied to three channel values (0 to 255) in place; all three
// 0 changes nothing. At c <= -120, where the gamma's exponent has no finite value, a channel
// below full becomes 0 (the limit of an ever steeper curve).
void getColor(int &first, int &second, int &third, double a, double b, double c);
// getColor on every pixel's blue, green and red bytes.
void bitmapColor(TBitmap &bmp, double a, double b, double c);

// bmp brightened by 15 (held at 255) wherever the logo, fitted into bmp with its aspect and
// centred, has a pixel with blue 0. Empty pictures change nothing.
void bitmapLogo(TBitmap &bmp, const TBitmap &logo);

// dst's rows, at dst's current size, alternate between fields: even rows (the top row too)
// from b, odd rows from a, both scaled from a's size. b is first given a's width and height,
// keeping its pixels where the two sizes overlap (black elsewhere).
void bitmapMakeInterlace(const TBitmap &a, TBitmap &b, TBitmap &dst);

// dst = the w x h window of src at (x, y), turned by angle degrees (clockwise over the source)
// and zoomed about its centre (zoom 500 shows twice the area, -500 half); what falls outside
// src is color. A zoom of 1000 or more shows nothing but color. src and dst must differ.
void bitmapSet(const TBitmap &src, TBitmap &dst, int x, int y, int w, int h, int color, double angle, double zoom);
