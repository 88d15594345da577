// Feeds arbitrary bytes to Lensbake as its project file, along the renderer's own way: the file
// through the string list, the project checks, the settings and key points, and for frames
// around every key point the zoom region by the renderer's rule, cut out of a small picture by
// the renderer's scaler. Whatever the project says, the region must be a real one (finite, and
// inside the picture where it is not larger than it) and the cut must stay within its planes.
#include <QFileInfo>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "outside/lensbake/Render.h"
#include "outside/lensbake/ZoomScaler.h"
#include "platform/text/Exceptions.h"
#include "platform/text/TStringList.h"
#include "tests/fuzz/fuzz_input.h"

using namespace lensfold;

namespace {

// A picture whose planes are exactly as large as they say, so that a read or write past them
// shows as an overflow.
struct Planes {
    std::vector<std::uint8_t> bytes[3];
    PicturePlanes picture;
    Planes(int width, int height) {
        picture.width = width;
        picture.height = height;
        for (int p = 0; p < 3; ++p) {
            picture.stride[p] = picture.PlaneWidth(p);
            bytes[p].assign(std::size_t(picture.stride[p]) * std::size_t(picture.PlaneHeight(p)), std::uint8_t(40 * p + 16));
            picture.data[p] = bytes[p].data();
        }
    }
};

constexpr int kSourceWidth = 96, kSourceHeight = 54;

void checkRegion(const Region &region) {
    for (double v : {region.left, region.top, region.width, region.height})
        if (!std::isfinite(v)) std::abort();
    constexpr double slack = 1e-6;
    if (region.width <= kSourceWidth &&
        (region.left < -slack || region.left + region.width > kSourceWidth + slack))
        std::abort();
    if (region.height <= kSourceHeight &&
        (region.top < -slack || region.top + region.height > kSourceHeight + slack))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString path = fuzzing::WriteInputFile(QStringLiteral("project.lfq"), fuzzing::BytesOf(data, size));
    TStringList lines;
    lines.LoadFromFile(path);
    // The source video's existence is the disk's business: past it the renderer takes the
    // lines as they are.
    if (CheckProject(lines) == ProjectProblem::BadFormat) return 0;
    ProjectSettings settings;
    try {
        settings = ProjectSettingsOf(lines);
    } catch (const EConvertError &) {
        return 0;
    }
    int codec = 0;
    lensbake::CodecOfFourcc(settings.fourcc, codec);
    const ProjectRows rows(ProjectPointsOf(lines));

    static lensbake::ZoomScaler scaler;
    static Planes source(kSourceWidth, kSourceHeight);
    static Planes target(32, 18);
    std::vector<std::int64_t> frames{0, 1, std::int64_t(1) << 31};
    for (int row = 1; row < rows.RowCount(); ++row)
        for (std::int64_t d : {-1, 0, 1, 25}) frames.push_back(std::int64_t(rows.Frame(row)) + d);
    for (double fps : {25.0, 29.97}) {
        int row = 1;
        Zoom zoom;
        for (std::int64_t frame : frames) {
            if (frame < 0) continue;
            const Region region =
                lensbake::FrameRegion(rows, row, zoom, frame, fps, settings.normal, kSourceWidth, kSourceHeight);
            if (row < 1 || row >= rows.RowCount()) std::abort();
            checkRegion(region);
            scaler.Scale(source.picture, region, target.picture);
        }
    }
    return 0;
}
