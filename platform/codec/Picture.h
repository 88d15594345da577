#pragma once
// An 8-bit planar YUV 4:2:0 picture as the codec layer hands it out and takes it in: the luma
// plane of width x height and two chroma planes of half the size, rounded up.
#include <cstdint>

struct PicturePlanes {
    std::uint8_t *data[3] = {nullptr, nullptr, nullptr};
    int stride[3] = {0, 0, 0};
    int width = 0;
    int height = 0;

    int PlaneWidth(int plane) const { return plane == 0 ? width : (width + 1) / 2; }
    int PlaneHeight(int plane) const { return plane == 0 ? height : (height + 1) / 2; }
};
