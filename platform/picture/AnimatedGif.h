#pragma once
// An animated GIF built frame by frame and written in one go. Every frame covers the whole
// logical screen; each keeps its own palette (the first one serves as the global colour table),
// so a scene whose colours change from frame to frame loses nothing to a shared palette.
#include <optional>
#include <vector>

#include "platform/picture/GifPalette.h"
#include "platform/text/UnicodeString.h"

namespace picture {

class AnimatedGif {
public:
    // Throws Exception when a side is outside 1 to 65535 (the format's limit).
    AnimatedGif(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int FrameCount() const { return int(frames_.size()); }

    // Loop count of the NETSCAPE application extension written with the first frame (0 = repeat
    // without end); without one the animation plays once.
    void SetLoopCount(std::optional<int> count) { loop_ = count; }

    // Adds a frame of the screen's size. `delay` is in hundredths of a second; a graphic control
    // extension carries it (and the transparent entry) when either is given. The frame is
    // reduced to its palette at once, so the GIF holds one byte per pixel and frame.
    void AddFrame(const BgrPixels &pixels, std::optional<int> delay = {},
                  std::optional<PaletteColour> transparent = {});

    // Writes the file through a temporary file beside it and a rename, so a failure never
    // leaves a half file and an existing file is replaced only by a complete one. The file gets
    // the usual permissions (read for everyone, as the user's umask allows). Throws
    // EFCreateError. A GIF without frames gets one fully transparent frame, since readers
    // refuse a GIF without images.
    void SaveToFile(const UnicodeString &path) const;

private:
    struct Frame {
        IndexedPicture picture;
        std::optional<int> delay;
    };
    int width_;
    int height_;
    std::optional<int> loop_;
    std::vector<Frame> frames_;
};

}  // namespace picture
