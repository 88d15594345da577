#include "platform/media/OneMoment.h"

#include <optional>

namespace media {
namespace {
thread_local std::optional<std::chrono::steady_clock::time_point> standing;
}  // namespace

OneMoment::OneMoment() {
    // A moment within another (a grid-wide seek that pauses the cells first) is the same one.
    if (standing) return;
    standing = std::chrono::steady_clock::now();
    outermost_ = true;
}

OneMoment::~OneMoment() {
    if (outermost_) standing.reset();
}

std::chrono::steady_clock::time_point OneMoment::Now() { return standing ? *standing : std::chrono::steady_clock::now(); }

}  // namespace media
