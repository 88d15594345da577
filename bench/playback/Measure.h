#pragma once
// Timing helpers of the playback benchmark.
#include <QElapsedTimer>
#include <vector>

namespace bench {

// Milliseconds either subject rests before a timed command, so that the work of the last one
// (reports on their way, decoding ahead) is over.
constexpr int kSettleMs = 60;

double Median(std::vector<double> values);
// Runs the event loop idly (no polling) for the given time.
void Idle(int ms);
// CPU seconds (user + system) used by a process so far; this process when pid is 0.
double CpuSeconds(long long pid = 0);
// Milliseconds since the timer started, with sub-millisecond resolution.
inline double ElapsedMs(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace bench
