#pragma once
// The playback graph as a benchmark subject, optionally drawing into a visible window.
#include <QWidget>
#include <memory>

#include "bench/playback/Subject.h"
#include "platform/media/DirectShow.h"

namespace bench {

class GraphSubject : public Subject {
public:
    // windowSize empty: no owner (the picture is rendered at the idle size).
    explicit GraphSubject(QSize windowSize = {});
    ~GraphSubject() override;

    QString Name() const override;
    double Open(const QString &path) override;
    double Reopen(const QString &path) override;
    double Seek(double seconds) override;
    double StepForward() override;
    double StepBack() override;
    double CpuPerSecond(double seconds) override;

    // Milliseconds the last Open spent making the graph (before loading the file).
    double CreateMs() const { return createMs_; }

private:
    double SeekTo(LONGLONG target);
    void Release();

    QSize windowSize_;
    std::unique_ptr<QWidget> window_;
    IGraphBuilder *builder_ = nullptr;
    IMediaControl *control_ = nullptr;
    IMediaSeeking *seek_ = nullptr;
    IVideoWindow *video_ = nullptr;
    LONGLONG frame_ = 400000;
    double createMs_ = 0;
};

}  // namespace bench
