/*
 * Decodes a GIF with giflib into one full-screen RGB picture per image, the way a viewer
 * composites them, and measures how close two pictures are. DecodeGif reads the whole file at
 * once. It then draws each image's palette colours onto one screen buffer that persists across
 * images, and stores a copy of that buffer with the image's placement, control-block delay,
 * transparency and NETSCAPE loop count. Psnr compares such buffers byte by byte.
 */
#include "tests/support/gif_frames.h"

#include <QFile>
#include <cmath>
#include <cstring>
#include <gif_lib.h>

namespace test {

DecodedGif DecodeGif(const QString &path) {
    DecodedGif out;
    int error = 0;
    GifFileType *gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    // On an open or read failure the result keeps ok false and carries giflib's error text instead
    // of frames.
    if (!gif) {
        out.error = GifErrorString(error);
        return out;
    }
    if (DGifSlurp(gif) == GIF_ERROR) {
        out.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return out;
    }
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    // One canvas for all frames, black at the start: a frame's transparent or clipped pixels leave
    // what earlier frames drew there.
    std::vector<std::uint8_t> screen(std::size_t(out.width) * out.height * 3, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage &image = gif->SavedImages[i];
        GifFrame frame;
        frame.left = image.ImageDesc.Left;
        frame.top = image.ImageDesc.Top;
        frame.width = image.ImageDesc.Width;
        frame.height = image.ImageDesc.Height;
        GraphicsControlBlock block;
        if (DGifSavedExtensionToGCB(gif, i, &block) == GIF_OK) {
            frame.delay = block.DelayTime;
            frame.transparentIndex = block.TransparentColor;
        }
        // An application block and its data sub-block are adjacent entries, hence the pairs. The
        // loop count is little-endian: bytes 0x2C, 0x01 give 300.
        for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock &app = image.ExtensionBlocks[e];
            const ExtensionBlock &sub = image.ExtensionBlocks[e + 1];
            if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
                std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && sub.ByteCount == 3 && sub.Bytes[0] == 1) {
                frame.loopExtension = true;
                frame.loopCount = sub.Bytes[1] | (sub.Bytes[2] << 8);
            }
        }
        // The image's own palette wins over the screen's; with neither, every pixel of the image
        // is skipped.
        const ColorMapObject *map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const int index = image.RasterBits[y * frame.width + x];
                const int sx = frame.left + x, sy = frame.top + y;
                if (index == frame.transparentIndex || !map || index >= map->ColorCount || sx >= out.width ||
                    sy >= out.height)
                    continue;
                std::uint8_t *p = &screen[(std::size_t(sy) * out.width + sx) * 3];
                p[0] = map->Colors[index].Red;
                p[1] = map->Colors[index].Green;
                p[2] = map->Colors[index].Blue;
            }
        // A copy, so each frame keeps the screen as it stood right after that frame was drawn.
        frame.rgb = screen;
        out.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    out.ok = true;
    return out;
}

double Psnr(const std::uint8_t *a, const std::uint8_t *b, std::size_t bytes) {
    double sum = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    // Equal pictures would divide by zero, so they get 99. Three bytes each off by 1 give a mean
    // square of 1 and 10·log10(65025) ≈ 48.1 dB.
    if (sum == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 / (sum / double(bytes)));
}

}  // namespace test
