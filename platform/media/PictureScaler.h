#pragma once
// Turns a decoded picture into the window's picture at the window's size: one pass of the
// FFmpeg scaler from the decoder's YUV straight to RGB, with an area average (every source
// pixel weighs in, which is all a small picture can show) and the film's own colour matrix.
#include <QImage>
#include <QSize>

struct AVFrame;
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
    SwsContext *context_ = nullptr;
    int colours_ = -1, range_ = -1;
};

}  // namespace media
