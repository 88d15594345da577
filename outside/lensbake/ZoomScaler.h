#pragma once
// Cuts a region out of a picture with sub-pixel accuracy and scales it to the output size, in
// one separable filter pass per axis (a cubic kernel, widened when the region is larger than
// the output so that a reduction does not alias). The region may lie partly outside the
// picture; what lies outside is black. Cutting a 1080p frame to 720p takes about 2 ms of one
// core with the vector loops every x86-64 processor has and under 1 ms with the wider ones of
// most newer processors, beside the encoder's threads, so the scaler needs no threads of its own.
#include <memory>

#include "platform/codec/Picture.h"
#include "zoom/rules/ZoomRule.h"

namespace lensbake {

class ZoomScaler {
public:
    // widestVectors false keeps to the loops every x86-64 processor has (the results are the
    // same; the tests compare the two).
    explicit ZoomScaler(bool widestVectors = true);
    ~ZoomScaler();
    // region is in the source's luma pixels (left, top, width, height).
    void Scale(const PicturePlanes &source, const lensfold::Region &region, PicturePlanes &target);

private:
    struct Work;
    std::unique_ptr<Work> work_;
};

}  // namespace lensbake
