/*
 * Builds and releases the DirectShow playbacks of the grid's cells and the single view, and
 * converts between seconds and media time. PlaybackSlot holds references to the global interface
 * pointers, so building writes each interface straight into that cell's or the single view's
 * globals. The build steps run in order: graph, control, event, seeking, render, window, run. A
 * failure after the graph exists releases whatever was obtained before returning its code.
 */
#include "grid/CellPlayback.h"

#include <cmath>

#include "grid/Globals.h"
#include "platform/media/PlaybackHelpers.h"
#include "platform/ui/Dialogs.h"

namespace tessaly {

PlaybackSlot CellSlot(int i) { return {pGraph[i], pControl[i], pEvent[i], g_pSeek[i], pVidWin[i]}; }

PlaybackSlot SingleViewSlot() { return {pGraph1, pControl1, pEvent1, g_pSeek1, pVidWin1}; }

void ReleaseVideoWindow(IVideoWindow *&window) {
    if (!window) return;
    // The picture is hidden and its owner cleared before the window interface is released.
    window->put_Visible(OAFALSE);
    window->put_Owner(nullptr);
    SafeRelease(window);
}

namespace {

void releaseAll(const PlaybackSlot &s) {
    ReleaseVideoWindow(s.window);
    ReleaseInterfaces(s.seek, s.event, s.control, s.graph);
}

// Builds the playback; `report` gets a failed step's message before anything is released.
int build(const PlaybackSlot &s, QWidget *owner, int left, int top, int width, int height,
          void (*report)(const QString &)) {
    // The global hr holds each step's result, so a caller can read it after a failed build.
    hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                          reinterpret_cast<void **>(&s.graph));
    if (FAILED(hr)) {
        // A failed call leaves the pointer unspecified; clearing it keeps releaseAll and later
        // checks from touching it.
        s.graph = nullptr;
        report(QStringLiteral("hdshow: CoCreateInstance() failure\n"));
        return PLAY_NO_GRAPH;
    }
    hr = s.graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&s.control));
    if (FAILED(hr)) {
        s.control = nullptr;
        report(QStringLiteral("hdshow: unable to obtain IMediaControl interface\n"));
        releaseAll(s);
        return PLAY_NO_CONTROL;
    }
    hr = s.graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void **>(&s.event));
    if (FAILED(hr)) {
        s.event = nullptr;
        report(QStringLiteral("hdshow: unable to obtain IMediaEvent interface\n"));
        releaseAll(s);
        return PLAY_NO_EVENT;
    }
    hr = s.graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void **>(&s.seek));
    // Seeking is optional: a playback without it still builds, and the slot's seek stays null.
    if (FAILED(hr)) s.seek = nullptr;

    // The render result is checked only after the video window has been set up, so it is held
    // here.
    const HRESULT rendered = s.graph->RenderFile(PlayFile, nullptr);
    hr = rendered;

    if (FAILED(s.graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void **>(&s.window))))
        s.window = nullptr;
    if (s.window) {
        s.window->put_Owner(owner);
        s.window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
        // Clicks on the picture reach the owner, where the program looks for them.
        s.window->put_MessageDrain(owner);
        s.window->SetWindowPosition(left, top, width, height);
    }
    if (FAILED(rendered)) {
        report(QStringLiteral("hdshow: unable to render"));
        releaseAll(s);
        return PLAY_NOT_RENDERED;
    }
    // A playback is only run once its graph has rendered. It is left running, so a caller that
    // wants it paused must pause it afterwards.
    hr = s.control->Run();
    if (FAILED(hr)) {
        report(QStringLiteral("hdshow: unable to run"));
        releaseAll(s);
        return PLAY_NOT_RUN;
    }
    return 0;
}

// Quiet builds pass this as the report, so their failures show only in the return code and hr.
void ignore(const QString &) {}
}  // namespace

int BuildPlayback(const PlaybackSlot &slot, QWidget *owner, int left, int top, int width, int height) {
    return build(slot, owner, left, top, width, height, [](const QString &message) { ShowMessage(message); });
}

int BuildPlaybackQuietly(const PlaybackSlot &slot, QWidget *owner, int left, int top, int width, int height) {
    return build(slot, owner, left, top, width, height, ignore);
}

void ReleasePlayback(const PlaybackSlot &s) {
    ReleaseVideoWindow(s.window);
    // The graph is stopped before its interfaces are released, since a built playback may still be
    // running.
    if (s.control) s.control->Stop();
    ReleaseInterfaces(s.event, s.control, s.seek, s.graph);
}

LONGLONG MediaTime(double seconds) {
    // The value is truncated toward zero, so any fraction of a media time unit is dropped.
    return static_cast<LONGLONG>(std::trunc(seconds * static_cast<double>(media::kUnitsPerSecond)));
}

double Seconds(LONGLONG mediaTime) { return static_cast<double>(mediaTime) / static_cast<double>(media::kUnitsPerSecond); }

double WholeSeconds(LONGLONG duration) {
    // Integer division drops the remainder, so a 90.9 s duration gives 90, and a negative duration
    // gives 0.
    return duration < 0 ? 0.0 : static_cast<double>(duration / media::kUnitsPerSecond);
}

double WholeSecondsOf(IMediaSeeking *seek) {
    LONGLONG duration = 0;
    // A missing seeking interface or a failed query gives 0, the same as a file with no length.
    if (!seek || FAILED(seek->GetDuration(&duration))) return 0.0;
    return WholeSeconds(duration);
}

bool ReachedEnd(IMediaEvent *event) {
    if (!event) return false;
    bool ended = false;
    long code = 0;
    std::intptr_t p1 = 0, p2 = 0;
    // Drains every queued event without waiting (timeout 0) and frees each event's parameters. Any
    // EC_COMPLETE among them counts, so a call also discards an end that was pending.
    while (event->GetEvent(&code, &p1, &p2, 0) == S_OK) {
        if (code == EC_COMPLETE) ended = true;
        event->FreeEventParams(code, p1, p2);
    }
    return ended;
}

}  // namespace tessaly
