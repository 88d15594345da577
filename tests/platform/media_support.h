#pragma once
// A playback graph for the media tests: all six interfaces of one graph, released together.
#include <gtest/gtest.h>

#include "platform/media/DirectShow.h"
#include "tests/support/test_videos.h"

namespace mediatest {

struct Graph {
    IGraphBuilder *builder = nullptr;
    IMediaControl *control = nullptr;
    IMediaEvent *event = nullptr;
    IMediaSeeking *seek = nullptr;
    IVideoWindow *window = nullptr;
    IBasicVideo *video = nullptr;

    Graph() {
        CoInitialize();
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void **>(&builder)),
                  S_OK);
        builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&control));
        builder->QueryInterface(IID_IMediaEvent, reinterpret_cast<void **>(&event));
        builder->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void **>(&seek));
        builder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void **>(&window));
        builder->QueryInterface(IID_IBasicVideo, reinterpret_cast<void **>(&video));
    }
    ~Graph() {
        if (control) control->Stop();
        SafeRelease(video);
        SafeRelease(window);
        SafeRelease(seek);
        SafeRelease(event);
        SafeRelease(control);
        SafeRelease(builder);
        CoUninitialize();
    }
    Graph(const Graph &) = delete;
    Graph &operator=(const Graph &) = delete;

    LONGLONG Position() const {
        LONGLONG p = -1;
        seek->GetCurrentPosition(&p);
        return p;
    }
    LONGLONG Duration() const {
        LONGLONG d = -1;
        seek->GetDuration(&d);
        return d;
    }
    void SeekTo(LONGLONG t) const {
        seek->SetPositions(&t, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    }
};

// Waits until the position reads `expected` (give or take the rounding of frame times) and
// stays there: a seek's target stands in the cache at once, the engine confirms it later.
inline bool SettlesAt(const Graph &g, LONGLONG expected, int ms = 3000) {
    const auto near = [&] { return std::llabs(g.Position() - expected) <= 5; };
    test::Pump(std::chrono::milliseconds(60));
    if (!test::WaitFor(near, std::chrono::milliseconds(ms))) return false;
    test::Pump(std::chrono::milliseconds(150));
    return near();
}

}  // namespace mediatest
