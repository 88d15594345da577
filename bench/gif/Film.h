#pragma once
// The benchmark's film: 1920 x 1080 H.264, one keyframe in 250 frames, with the soft gradients,
// fine detail and grain of a filmed picture (flat test colours would flatter any palette).
#include <QString>
#include <cstdint>
#include <vector>

namespace bench {

// The film of the given length in seconds beside the benchmark (made once, then reused).
QString Film(int seconds);

// The frames at the seconds 0, 1, ... count - 1 as the scene export makes them: the top-left
// square of the smaller side, scaled to side x side by nearest neighbour, BGR rows top first.
std::vector<std::vector<std::uint8_t>> SceneFrames(const QString &film, int count, int side);

// Runs a program to its end; false (with its error output printed) when it fails.
bool RunTool(const QString &program, const QStringList &arguments, int timeoutMs = 1200000);

}  // namespace bench
