#pragma once
// Timing helpers of the playback benchmark.
#include <QElapsedTimer>
#include <functional>
#include <vector>

namespace bench {

double Median(std::vector<double> values);
// Runs the event loop until the condition holds; false when the time runs out.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs);
// Runs the event loop idly (no polling) for the given time.
void Idle(int ms);
// CPU seconds (user + system) used by a process so far; this process when pid is 0.
double CpuSeconds(long long pid = 0);
// Milliseconds since the timer started, with sub-millisecond resolution.
inline double ElapsedMs(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace bench
