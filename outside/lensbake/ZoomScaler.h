#pragma once
// Cuts a region out of a picture with sub-pixel accuracy and scales it to the output size, in
// one separable filter pass per axis (a cubic kernel, widened when the region is larger than
// the output so that a reduction does not alias). The region may lie partly outside the
// picture; what lies outside is black. With the vector loops a 1080p frame takes about a
// millisecond of one core, beside the encoder's threads, so the scaler needs no threads of its own.
#include <memory>

#include "platform/codec/Picture.h"
#include "zoom/rules/ZoomRule.h"

namespace lensbake {

class ZoomScaler {
public:
    ZoomScaler();
    ~ZoomScaler();
    // region is in the source's luma pixels (left, top, width, height).
    void Scale(const PicturePlanes &source, const lensfold::Region &region, PicturePlanes &target);

private:
    struct Work;
    std::unique_ptr<Work> work_;
};

}  // namespace lensbake
