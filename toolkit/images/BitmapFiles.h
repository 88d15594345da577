#pragma once
// Pictures between a TBitmap and the outside: pixel buffers (the raw form the alignment
// functions work on) and picture files chosen by the file name's extension.
//
// A 24-bit pixel buffer holds W x H pixels of 3 bytes (blue, green, red), rows without gaps,
// the top row first; the 32-bit form has a fourth byte per pixel.
#include <cstdint>

#include "platform/picture/TBitmap.h"
#include "platform/text/UnicodeString.h"

// The bitmap becomes W x H in 24 or 32 bits with the buffer's pixels (the fourth bytes copied
// unchanged); any other bit count leaves it untouched.
void makeBitmapFromMatrix(TBitmap *bitmap, const std::uint8_t *buffer, int W, int H, int bits);
// The pixels of a 24-bit bitmap into a buffer of 3 x W x H bytes, at the bitmap's own size.
void makeMatrixFromBitmap(TBitmap *bitmap, std::uint8_t *buffer);

// Writes the bitmap as PNG, JPEG, GIF or BMP by the lower-cased extension (".png", ".jpg",
// ".jpeg", ".gif", ".bmp"); false, with nothing written, for any other. alpha counts only for
// PNG (the bitmap's fourth bytes become the alpha channel), quality (1 to 100) only for JPEG.
// GIF turns the bitmap's transparency switch on, and it stays on. A file that cannot be written
// raises the platform's error (EFCreateError) to the caller.
bool save_bitmap(TBitmap *bitmap, UnicodeString fileName, bool alpha, int quality);
// Reads a PNG, JPEG, GIF or BMP file by the lower-cased extension; false (bitmap untouched) when
// no such file exists or the extension is another. A damaged file, or one whose content is not
// what its extension says, raises the platform's error (EInvalidGraphic) to the caller.
bool read_bitmap(TBitmap *bitmap, UnicodeString fileName);
