#pragma once
// Decoded pictures in the layout a reader hands on: rows of blue, green, red bytes (Stillpump's
// frames), or 8-bit 4:2:0 planes at the picture's own size (Lensbake's scaler).
#include <cstdint>

struct AVFrame;
struct SwsContext;

namespace decoding {

class PixelConversion {
public:
    PixelConversion() = default;
    ~PixelConversion();
    PixelConversion(const PixelConversion &) = delete;
    PixelConversion &operator=(const PixelConversion &) = delete;

    // The picture at width x height as rows of blue, green, red bytes, the top row first, no
    // padding; false when it cannot be converted.
    bool ToBgr(const AVFrame *picture, int width, int height, std::uint8_t *out);
    // The picture itself where it is 8-bit 4:2:0 already, else a copy in that layout (valid
    // until the next call); nullptr when it cannot be converted.
    const AVFrame *To420(const AVFrame *picture);

private:
    SwsContext *scaler_ = nullptr;
    AVFrame *converted_ = nullptr;
};

}  // namespace decoding
