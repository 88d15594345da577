#pragma once
// The playback graph, with the interfaces and calling conventions the programs use: a filter
// graph object made by CoCreateInstance, queried for its control, event, seeking, video-window
// and basic-video interfaces, each released on its own; the graph is destroyed with its last
// reference. Behind it stands one libmpv handle per graph.
//
// Times are media time, 100 ns units (10,000,000 per second). RenderFile returns only when the
// file is loaded or has failed. Seeks are exact (frame-accurate). Every call is made from the
// GUI thread; the engine's own threads stay inside this layer, and position reads never wait
// for the engine: they give the last position the engine reported, or the target of the last
// seek until the engine has carried it out. Releasing the last reference returns at once; the
// engine shuts down on a thread of its own.
#include <cstdint>

#include "platform/text/UnicodeString.h"

class QWidget;

using HRESULT = std::int32_t;
using LONGLONG = std::int64_t;
using REFTIME = double;
using DWORD = std::uint32_t;
using ULONG = std::uint32_t;
using OAHWND = QWidget *;  // a window handle is the widget itself here

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// GetState: the graph is still on its way to the state it reports (a seek or a frame step
// not yet shown).
constexpr HRESULT VFW_S_STATE_INTERMEDIATE = 0x00040237;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);        // no such file
constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x8004025Fu); // not a media file
constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209u);    // no file rendered
constexpr HRESULT VFW_E_UNSUPPORTED_AUDIO = static_cast<HRESULT>(0x80040256u);

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

// COM library of the thread: the graph can be created only between paired calls.
HRESULT CoInitialize(void *reserved = nullptr);
void CoUninitialize();
// How many CoInitialize calls are not yet paired (for checks in tests).
int CoInitializeCount();

enum REFIID_ { IID_IUnknown, IID_IGraphBuilder, IID_IMediaControl, IID_IMediaEvent, IID_IMediaSeeking,
               IID_IVideoWindow, IID_IBasicVideo };
using REFIID = REFIID_;
enum REFCLSID_ { CLSID_FilterGraph };
using REFCLSID = REFCLSID_;
constexpr DWORD CLSCTX_INPROC_SERVER = 1;

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void **out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID iid, void **out);

class IGraphBuilder : public IUnknown {
public:
    // Loads the file into the graph; returns when it is loaded (S_OK) or has failed
    // (VFW_E_NOT_FOUND for a missing or unreadable file, VFW_E_UNSUPPORTED_STREAM for a file
    // without a playable stream), after 10 s at the most. The graph is then stopped at position
    // 0 with the first picture shown; duration, size and frame time are known. A file with
    // sound only renders too (the basic-video calls then fail). A second call replaces the
    // file. Until a render has succeeded, control and seeking calls give VFW_E_NOT_CONNECTED.
    virtual HRESULT RenderFile(const UnicodeString &file, const wchar_t *playList = nullptr) = 0;
};

enum OAFilterState { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

class IMediaControl : public IUnknown {
public:
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    // Stops playback; the position stays where it was (as Pause, but the state reads Stopped).
    virtual HRESULT Stop() = 0;
    // The state last set by Run, Pause or Stop: a graph that has played to the end stays
    // Running, at the end position, and plays on after a seek back.
    virtual HRESULT GetState(long msTimeout, OAFilterState *state) = 0;
};

constexpr long EC_COMPLETE = 0x01;

class IMediaEvent : public IUnknown {
public:
    // Takes the next event within the time-out (E_ABORT when there is none): EC_COMPLETE once
    // each time playback reaches the end. A time-out of 0 or less does not wait.
    virtual HRESULT GetEvent(long *code, std::intptr_t *param1, std::intptr_t *param2, long msTimeout) = 0;
    virtual HRESULT FreeEventParams(long code, std::intptr_t param1, std::intptr_t param2) = 0;
};

// SetPositions flags.
constexpr DWORD AM_SEEKING_NoPositioning = 0x0;
constexpr DWORD AM_SEEKING_AbsolutePositioning = 0x1;
constexpr DWORD AM_SEEKING_RelativePositioning = 0x2;
constexpr DWORD AM_SEEKING_IncrementalPositioning = 0x3;
constexpr DWORD AM_SEEKING_PositioningBitsMask = 0x3;

class IMediaSeeking : public IUnknown {
public:
    virtual HRESULT GetCurrentPosition(LONGLONG *current) = 0;
    virtual HRESULT GetDuration(LONGLONG *duration) = 0;
    virtual HRESULT GetStopPosition(LONGLONG *stop) = 0;
    virtual HRESULT GetPositions(LONGLONG *current, LONGLONG *stop) = 0;
    // An absolute current position is clamped to 0 .. duration and shows the frame that is on
    // screen at that time (the one that began at or before it). One frame ahead of a paused
    // graph the decoder steps on instead of seeking (fast far from a keyframe); quick steps
    // add up. Stop positions are accepted and kept (playback stops there).
    virtual HRESULT SetPositions(LONGLONG *current, DWORD currentFlags, LONGLONG *stop, DWORD stopFlags) = 0;
    // Rates from 0.01 up to 100 are taken (S_OK), while running or paused, also before a
    // render; others give E_INVALIDARG. GetRate gives the rate last set.
    virtual HRESULT SetRate(double rate) = 0;
    virtual HRESULT GetRate(double *rate) = 0;
};

// Window styles accepted by put_WindowStyle.
constexpr long WS_CHILD = 0x40000000L;
constexpr long WS_CLIPSIBLINGS = 0x04000000L;
constexpr long WS_CLIPCHILDREN = 0x02000000L;
constexpr long OATRUE = -1;
constexpr long OAFALSE = 0;

class IVideoWindow : public IUnknown {
public:
    // The video window becomes a child of the owner widget, shown unless put_Visible(OAFALSE)
    // (nullptr detaches and hides it; without an owner no picture is shown anywhere). The
    // picture fills the window's rectangle, stretched to it. If the owner is destroyed first,
    // the video window goes with it and these calls give E_UNEXPECTED.
    virtual HRESULT put_Owner(OAHWND owner) = 0;
    virtual HRESULT get_Owner(OAHWND *owner) = 0;
    virtual HRESULT put_WindowStyle(long style) = 0;
    // Position in the owner's client coordinates.
    virtual HRESULT SetWindowPosition(long left, long top, long width, long height) = 0;
    virtual HRESULT GetWindowPosition(long *left, long *top, long *width, long *height) = 0;
    // Mouse presses, releases, moves, double clicks and wheel turns on the picture are sent on
    // to the drain widget, in its own coordinates, instead of being handled by the video window.
    // Without a drain they go to the owner (as if the picture were not there).
    virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
    virtual HRESULT put_Visible(long visible) = 0;
    // The video window widget itself (a child of the owner), for checks of the picture.
    virtual QWidget *Widget() = 0;
};

class IBasicVideo : public IUnknown {
public:
    virtual HRESULT get_SourceWidth(long *width) = 0;
    virtual HRESULT get_SourceHeight(long *height) = 0;
    virtual HRESULT get_VideoWidth(long *width) = 0;
    virtual HRESULT get_VideoHeight(long *height) = 0;
    // Seconds per frame; 1/25 (with S_FALSE) when the file does not tell its frame rate.
    virtual HRESULT get_AvgTimePerFrame(REFTIME *seconds) = 0;
};

// Releases an interface pointer and clears it; nothing when it is null.
template <class I>
void SafeRelease(I *&p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// Releases the given interfaces in the order given (each program keeps its own order).
template <class... I>
void ReleaseInterfaces(I *&...interfaces) {
    (SafeRelease(interfaces), ...);
}

// Closing a video: releases the given interfaces in the order given, then ends the COM library's
// use that the playback build began.
template <class... I>
void ReleaseGraphInterfaces(I *&...interfaces) {
    ReleaseInterfaces(interfaces...);
    CoUninitialize();
}
