#pragma once
// GIF files decoded back with giflib's own reader, for checks of what the writer made.
#include <QString>
#include <cstdint>
#include <vector>

namespace test {

struct GifFrame {
    std::vector<std::uint8_t> rgb;  // the whole screen after this frame, 3 bytes a pixel
    int left = 0, top = 0, width = 0, height = 0;
    int delay = -1;                 // from the graphic control extension; -1 without one
    int transparentIndex = -1;
    bool loopExtension = false;     // a NETSCAPE extension stands before this frame
    int loopCount = -1;
};

struct DecodedGif {
    bool ok = false;
    QString error;
    int width = 0, height = 0;
    std::vector<GifFrame> frames;
};

DecodedGif DecodeGif(const QString &path);

// Peak signal-to-noise ratio in dB of two pictures of the same byte count (99 when equal).
double Psnr(const std::uint8_t *a, const std::uint8_t *b, std::size_t bytes);

}  // namespace test
