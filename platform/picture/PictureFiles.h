#pragma once
// The picture classes' files: PNG, JPEG, GIF and BMP, read and written for a TBitmap.
//
// Writing goes through a temporary file beside the target and a rename, so a failed save never
// leaves a half file in place of the old one.
#include "platform/picture/TBitmap.h"
#include "platform/text/Exceptions.h"

// A file whose content is not a valid picture of the kind it is read as.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

enum class PictureFileKind { Png, Jpeg, Gif, Bmp };

// Reads the file as a picture of that kind, whatever its content claims to be; the bitmap takes
// its size, and 32 bits when the picture has transparency (24 otherwise). Throws EFOpenError
// when the file cannot be read, EInvalidGraphic when it is not a valid picture of the kind.
void LoadPictureFile(TBitmap &bitmap, const UnicodeString &path, PictureFileKind kind);

// Each throws EFCreateError when the file cannot be written.
// A PNG in colour (RGB), or with the bitmap's fourth bytes as its alpha channel; a 24-bit
// bitmap written with alpha is opaque.
void SavePngFile(const TBitmap &bitmap, const UnicodeString &path, bool withAlpha);
// quality: 1 (smallest) to 100 (best).
void SaveJpegFile(const TBitmap &bitmap, const UnicodeString &path, int quality);
// One frame in the picture's own palette. A bitmap with its transparency switch on has the
// colour of its bottom-left pixel written transparent, as the class library chooses it.
void SaveGifFile(const TBitmap &bitmap, const UnicodeString &path);
void SaveBmpFile(const TBitmap &bitmap, const UnicodeString &path);
