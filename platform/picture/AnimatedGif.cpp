/*
 * Writes the collected frames through giflib. SaveToFile opens a replacing file and hands a
 * duplicate descriptor to GifFileWriter. It writes the screen descriptor with the first frame's
 * palette as global table, then for each frame an optional loop extension (first frame only), an
 * optional graphic control extension, an image descriptor with a local table from the second frame
 * on, and the index rows. GifFileWriter turns each giflib error into EFCreateError, and the file
 * is committed only after a successful close.
 */
#include "platform/picture/AnimatedGif.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include "platform/text/Exceptions.h"
#include "platform/text/ReplacingFile.h"

namespace picture {
namespace {

struct MapDeleter { void operator()(ColorMapObject *m) const { GifFreeMapObject(m); } };
using ColourMap = std::unique_ptr<ColorMapObject, MapDeleter>;

// GIF colour tables hold a power of two of entries; the unused tail stays black.
ColourMap MakeMap(const std::vector<PaletteColour> &palette) {
    // Smallest power of two not below the palette size, at least 2: 1 colour gives 2 entries, 3
    // give 4, 256 give 256.
    int size = 2;
    while (size < int(palette.size())) size *= 2;
    std::vector<GifColorType> colours(size, GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    ColourMap map(GifMakeMapObject(size, colours.data()));
    // A null map is reported as out of memory.
    if (!map) throw std::bad_alloc();
    return map;
}

class GifFileWriter {
public:
    GifFileWriter(int fd, const QString &target) : target_(target) {
        int error = 0;
        gif_ = EGifOpenFileHandle(fd, &error);
        // When no writer could be opened the descriptor is closed here, then the error is thrown.
        if (!gif_) {
            ::close(fd);
            Fail(error);
        }
        EGifSetGifVersion(gif_, true);
    }
    // Closes without checking when an exception unwinds before Close; after Close gif_ is null and
    // nothing happens here.
    ~GifFileWriter() {
        if (gif_) EGifCloseFile(gif_, nullptr);
    }
    void Check(int status) {
        if (status == GIF_ERROR) Fail(gif_->Error);
    }
    GifFileType *operator->() { return gif_; }
    GifFileType *get() { return gif_; }
    void Close() {
        int error = 0;
        // gif_ is cleared before closing so the destructor never closes a second time, even when
        // Fail throws.
        GifFileType *gif = gif_;
        gif_ = nullptr;
        if (EGifCloseFile(gif, &error) == GIF_ERROR) Fail(error);
    }
    [[noreturn]] void Fail(int error) {
        // giflib reports a failed write as its own code; errno still says why (a full disk).
        const int saved = errno;
        QString reason = QString::fromLatin1(GifErrorString(error));
        if (error == E_GIF_ERR_WRITE_FAILED && saved != 0)
            reason = QString::fromLocal8Bit(std::strerror(saved));
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(target_, reason));
    }

private:
    GifFileType *gif_ = nullptr;
    QString target_;
};

void PutLoopExtension(GifFileWriter &gif, int count) {
    static const char kNetscape[] = "NETSCAPE2.0";
    // Sub-block of 1, then the count low byte first: 300 gives 1, 44, 1.
    const unsigned char loop[3] = {1, static_cast<unsigned char>(count & 0xff),
                                   static_cast<unsigned char>((count >> 8) & 0xff)};
    gif.Check(EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE));
    // The application identifier block is 11 bytes, the name without its terminating zero.
    gif.Check(EGifPutExtensionBlock(gif.get(), 11, kNetscape));
    gif.Check(EGifPutExtensionBlock(gif.get(), 3, loop));
    gif.Check(EGifPutExtensionTrailer(gif.get()));
}

void PutControlExtension(GifFileWriter &gif, int delay, int transparentIndex) {
    GraphicsControlBlock block{};
    block.DisposalMode = DISPOSAL_UNSPECIFIED;
    block.UserInputFlag = false;
    block.DelayTime = delay;
    // A negative index means the frame has no transparent colour.
    block.TransparentColor = transparentIndex >= 0 ? transparentIndex : NO_TRANSPARENT_COLOR;
    GifByteType bytes[4];
    const size_t length = EGifGCBToExtension(&block, bytes);
    gif.Check(EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, int(length), bytes));
}

}  // namespace

AnimatedGif::AnimatedGif(int width, int height) : width_(width), height_(height) {
    if (width < 1 || height < 1 || width > 65535 || height > 65535)
        throw Exception(QStringLiteral("Invalid GIF size %1 x %2").arg(width).arg(height));
}

void AnimatedGif::AddFrame(const BgrPixels &pixels, std::optional<int> delay,
                           std::optional<PaletteColour> transparent) {
    // Checked before reduction, so a frame that does not fit is never stored.
    if (!pixels.bits || (pixels.bytesPerPixel != 3 && pixels.bytesPerPixel != 4))
        throw Exception(QStringLiteral("GIF frame without 24- or 32-bit pixels"));
    if (pixels.width != width_ || pixels.height != height_)
        throw Exception(QStringLiteral("GIF frame of %1 x %2 on a screen of %3 x %4")
                            .arg(pixels.width).arg(pixels.height).arg(width_).arg(height_));
    // Only indices and palette are kept, so the caller's pixels need not outlive the call.
    frames_.push_back({ReduceToPalette(pixels, transparent), delay});
}

void AnimatedGif::SaveToFile(const UnicodeString &path) const {
    // Opened here rather than by giflib, which would make the file readable by its owner only.
    ReplacingFile file(path);
    // giflib closes the descriptor it is given; the file's own one brings the content to the
    // disk before the rename makes it the file.
    const int gifFd = ::dup(file.Descriptor());
    // dup fails before anything is written, and the file is left uncommitted.
    if (gifFd < 0)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    // From here the writer owns gifFd and closes it.
    GifFileWriter gif(gifFd, path);
    // Readers refuse a GIF without images: one without frames shows a single frame of
    // nothing but the transparent colour.
    std::vector<Frame> blank;
    // Two black entries, every index 0 and transparentIndex 0: the single frame is all transparent
    // with the smallest palette a table allows.
    if (frames_.empty())
        blank.push_back({IndexedPicture{width_, height_, {PaletteColour{}, PaletteColour{}},
                                        std::vector<std::uint8_t>(std::size_t(width_) * height_, 0), 0},
                         std::nullopt});
    const std::vector<Frame> &frames = frames_.empty() ? blank : frames_;
    const ColourMap global = MakeMap(frames.front().picture.palette);
    // Colour resolution 8 and background index 0; the first frame's palette is the global table,
    // which is why that frame gets no local one.
    gif.Check(EGifPutScreenDesc(gif.get(), width_, height_, 8, 0, global.get()));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const IndexedPicture &picture = frames[i].picture;
        // The loop extension has to come before the first image, and once is enough.
        if (i == 0 && loop_) PutLoopExtension(gif, *loop_);
        // A frame with neither delay nor transparency gets no control extension; transparency
        // without a delay is written with delay 0.
        if (frames[i].delay || picture.transparentIndex >= 0)
            PutControlExtension(gif, frames[i].delay.value_or(0), picture.transparentIndex);
        const ColourMap local = i == 0 ? nullptr : MakeMap(picture.palette);
        // Not interlaced, so the rows go top to bottom in order.
        gif.Check(EGifPutImageDesc(gif.get(), 0, 0, width_, height_, false, local.get()));
        // giflib takes a non-const pointer, hence the cast; each row starts width_ indices after
        // the last.
        for (int y = 0; y < height_; ++y)
            gif.Check(EGifPutLine(gif.get(),
                                  const_cast<GifPixelType *>(picture.indices.data()) + std::size_t(y) * width_,
                                  width_));
    }
    // Close writes the trailer and reports a late write error; only after that does Commit put the
    // file in place of the target.
    gif.Close();
    file.Commit();
}

}  // namespace picture
