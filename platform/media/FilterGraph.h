#pragma once
// The playback graph object: one reference-counted object that is every interface of the
// graph, over one engine (PlaybackEngine). All calls come from the GUI thread.
#include <QPointer>
#include <QRect>
#include <QString>
#include <atomic>
#include <memory>

#include "platform/media/DirectShow.h"

namespace media {

class PlaybackEngine;
class VideoWindowWidget;

class FilterGraph final : public IGraphBuilder,
                          public IMediaControl,
                          public IMediaEvent,
                          public IMediaSeeking,
                          public IVideoWindow,
                          public IBasicVideo {
public:
    // Null when the engine cannot be started.
    static FilterGraph *Create();
    // Graphs not yet released by their users.
    static int LiveCount();
    // The volume the graph's engine plays at (0..100, cubic), read from the engine.
    double EngineVolume();
    // False while a seek or a frame step sent to the engine is not yet shown (for measurements).
    bool EngineSettled();
    // Where the film stands by the engine's clock, between the pictures shown.
    LONGLONG ClockPosition();
    // Where the part this graph's playback plays now starts (see PlaybackEngine::SetStart).
    void SetPartStart(LONGLONG start);
    // Pictures the graph has drawn for its window so far (for measurements).
    std::uint64_t PicturesDrawn();

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT RenderFile(const UnicodeString &file, const wchar_t *playList) override;

    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(long msTimeout, OAFilterState *state) override;

    HRESULT GetEvent(long *code, std::intptr_t *param1, std::intptr_t *param2, long msTimeout) override;
    HRESULT FreeEventParams(long code, std::intptr_t param1, std::intptr_t param2) override;

    HRESULT GetCurrentPosition(LONGLONG *current) override;
    HRESULT GetDuration(LONGLONG *duration) override;
    HRESULT GetStopPosition(LONGLONG *stop) override;
    HRESULT GetPositions(LONGLONG *current, LONGLONG *stop) override;
    HRESULT SetPositions(LONGLONG *current, DWORD currentFlags, LONGLONG *stop, DWORD stopFlags) override;
    HRESULT SetRate(double rate) override;
    HRESULT GetRate(double *rate) override;

    HRESULT put_Owner(OAHWND owner) override;
    HRESULT get_Owner(OAHWND *owner) override;
    HRESULT put_WindowStyle(long style) override;
    HRESULT SetWindowPosition(long left, long top, long width, long height) override;
    HRESULT GetWindowPosition(long *left, long *top, long *width, long *height) override;
    HRESULT put_MessageDrain(OAHWND drain) override;
    HRESULT put_Visible(long visible) override;
    QWidget *Widget() override;

    HRESULT get_SourceWidth(long *width) override;
    HRESULT get_SourceHeight(long *height) override;
    HRESULT get_VideoWidth(long *width) override;
    HRESULT get_VideoHeight(long *height) override;
    HRESULT get_AvgTimePerFrame(REFTIME *seconds) override;

private:
    explicit FilterGraph(std::unique_ptr<PlaybackEngine> engine);
    ~FilterGraph() override;

    bool Rendered() const { return rendered_; }
    LONGLONG Clamp(LONGLONG t) const;
    void SeekTo(LONGLONG target);
    void PlaceWidget();

    std::atomic<ULONG> refs_{1};
    std::unique_ptr<PlaybackEngine> engine_;
    int volumeFollower_ = 0;
    bool rendered_ = false;
    OAFilterState state_ = State_Stopped;
    double rate_ = 1.0;
    LONGLONG stop_ = 0;

    // The file the engine loaded before the graph was made, and that load's result.
    QString preparedFile_;
    HRESULT preparedLoad_ = E_FAIL;
    // Where the rendered file was opened (-1: at its start, as usual): the first seek there
    // finds its picture shown already.
    LONGLONG openedAt_ = -1;

    QPointer<VideoWindowWidget> widget_;
    QPointer<QWidget> owner_;
    QRect rect_{0, 0, 0, 0};
    bool visible_ = true;
    long style_ = WS_CHILD | WS_CLIPSIBLINGS;
};

}  // namespace media
