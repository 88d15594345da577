#include "scenes/SceneGif.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/picture/AnimatedGif.h"
#include "platform/picture/TBitmap.h"
#include "scenes/DecimalSeconds.h"
#include "scenes/FrameReader.h"
#include "toolkit/images/BitmapTransforms.h"

namespace episodra {
namespace {
constexpr int kSide = 200;
constexpr int kDelay = 25;
}  // namespace

SceneGifResult MakeSceneGif(STILLPUMP &reader, double start, double length, const UnicodeString &path) {
    const int side = std::min(reader.Width, reader.Height);
    picture::AnimatedGif gif(kSide, kSide);
    gif.SetLoopCount(0);
    TBitmap frame, crop;
    const double end = start + length;
    double t = start;
    // Seconds before the film's first frame are passed in one step: a start of -1e12 must not
    // mean a trillion turns of the loop.
    if (t < 0 && reader.FrameRate > 0 && t < end) t += std::ceil(-t);
    for (; t < end; t += 1.0) {
        const std::int64_t number = FrameOfSceneSeconds(t, reader.FrameRate);
        // Past the film's last frame every later second is too; a second that no longer
        // changes t (beyond 2^53) would repeat for ever.
        if ((reader.FrameCount > 0 && number >= reader.FrameCount) || t + 1.0 == t) break;
        if (number < 0) continue;
        reader.Seek(number);
        reader.Read();
        const std::size_t row = std::size_t(std::max(reader.Width, 0)) * 3;
        // A buffer smaller than the frame the reader announced is no frame either.
        if (!reader.GetData() || reader.Buffer.size() < row * std::size_t(std::max(reader.Height, 0)))
            return SceneGifResult::GetDataError;

        frame.SetSize(reader.Width, reader.Height);
        for (int y = 0; y < reader.Height; ++y)
            std::memcpy(frame.ScanLine(y), reader.Buffer.data() + row * std::size_t(y), row);
        bitmapCrop(frame, crop, 0, 0, side, side);
        frame.SetSize(kSide, kSide);
        bitmapCopyRect(crop, frame);
        gif.AddFrame({frame.ScanLine(0), kSide, kSide, 3L * kSide}, kDelay);
    }
    gif.SaveToFile(path);
    return SceneGifResult::Written;
}

}  // namespace episodra
