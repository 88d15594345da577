#pragma once
// Something that plays a file and can be timed: the playback graph, or the mpv player.
#include <QString>

namespace bench {

class Subject {
public:
    virtual ~Subject() = default;
    virtual QString Name() const = 0;
    // Opens the file paused at its start; milliseconds until its first frame is shown.
    virtual double Open(const QString &path) = 0;
    // Loads the file again into the open player; milliseconds until its first frame is shown.
    virtual double Reopen(const QString &path) = 0;
    // An exact seek while paused; milliseconds until the frame is shown.
    virtual double Seek(double seconds) = 0;
    // One frame forward or back while paused; milliseconds until the frame is shown.
    virtual double StepForward() = 0;
    virtual double StepBack() = 0;
    // Plays for the given wall time; CPU seconds used per second.
    virtual double CpuPerSecond(double seconds) = 0;
};

}  // namespace bench
