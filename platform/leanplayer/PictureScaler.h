#pragma once
// Turns a decoded picture into the window's picture at the window's size, with an area
// average (every source pixel weighs in, which is all a small picture can show) and the film's
// own colour matrix. A picture of many times the window's size is first halved, as often as it
// stays at least that size, by means of 2 x 2 blocks in the decoder's YUV (a few operations a
// pixel); the FFmpeg scaler then goes to RGB at the window's size from there.
#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

struct SwsContext;

namespace media {

class PictureScaler {
public:
    PictureScaler() = default;
    ~PictureScaler();
    PictureScaler(const PictureScaler &) = delete;
    PictureScaler &operator=(const PictureScaler &) = delete;

    // Draws the picture into `into` (made anew when its size differs or it is shared); false
    // when it cannot be drawn.
    bool Draw(const AVFrame *picture, QSize size, QImage &into);

private:
    // The picture halved toward the size (the picture itself where it cannot be halved).
    const AVFrame *Reduce(const AVFrame *picture, QSize size);

    struct Key {
        int width = 0, height = 0, format = -1, toWidth = 0, toHeight = 0;
        bool operator==(const Key &) const = default;
    };
    SwsContext *context_ = nullptr;
    Key key_;
    std::vector<std::uint8_t> halves_[2];
    AVFrame reduced_{};
    int colours_ = -1, range_ = -1;
};

}  // namespace media
