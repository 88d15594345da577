#include "platform/media/VolumeFollowers.h"

#include <cmath>
#include <map>
#include <mutex>

namespace media {
namespace {
std::mutex g_mutex;
std::map<int, VolumeFollower> g_followers;
int g_nextId = 1;
}  // namespace

int AddVolumeFollower(VolumeFollower follower) {
    std::lock_guard lock(g_mutex);
    g_followers[g_nextId] = std::move(follower);
    return g_nextId++;
}

void RemoveVolumeFollower(int id) {
    std::lock_guard lock(g_mutex);
    g_followers.erase(id);
}

void NotifyVolumeFollowers(std::uint32_t volume) {
    std::lock_guard lock(g_mutex);
    for (auto &[id, follower] : g_followers) follower(volume);
}

double EngineVolumeFor(std::uint32_t volume) {
    // Both channels are played at their mean level; the engine's volume scale is cubic
    // (amplitude = (v / 100)^3), the waveform volume is linear in amplitude.
    const double left = volume & 0xFFFF, right = volume >> 16;
    const double amplitude = (left + right) / 2.0 / 65535.0;
    return 100.0 * std::cbrt(amplitude);
}
}  // namespace media
