#include "platform/media/RepaintBatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace media {

namespace {
// The display's frame; 60 a second where the screen does not say.
std::chrono::microseconds displayFrame() {
    double hz = 60;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const double rate = screen->refreshRate();
        if (std::isfinite(rate) && rate >= 24 && rate <= 480) hz = rate;
    }
    return std::chrono::microseconds(static_cast<long long>(1e6 / hz));
}
}  // namespace

RepaintBatch &RepaintBatch::Instance() {
    static RepaintBatch batch;
    return batch;
}

void RepaintBatch::Request(QWidget *target) {
    QCoreApplication *app = QCoreApplication::instance();
    std::lock_guard lock(mutex_);
    if (std::find(pending_.begin(), pending_.end(), target) == pending_.end()) pending_.push_back(target);
    if (flushPosted_ || !app) return;
    flushPosted_ = true;
    // Queued to the window's thread: the next pass comes a display frame after the last one.
    QMetaObject::invokeMethod(app, [this] {
        const auto wait = lastFlush_ + displayFrame() - std::chrono::steady_clock::now();
        if (wait <= std::chrono::steady_clock::duration::zero())
            flush();
        else
            QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(wait), Qt::PreciseTimer,
                               QCoreApplication::instance(), [this] { flush(); });
    }, Qt::QueuedConnection);
}

void RepaintBatch::Forget(QWidget *target) {
    std::lock_guard lock(mutex_);
    pending_.erase(std::remove(pending_.begin(), pending_.end(), target), pending_.end());
}

void RepaintBatch::flush() {
    std::vector<QWidget *> targets;
    {
        std::lock_guard lock(mutex_);
        targets.swap(pending_);
        flushPosted_ = false;
        lastFlush_ = std::chrono::steady_clock::now();
    }
    // Marked dirty together, the widgets are painted in one pass of their window and sent to
    // the screen at once. A widget goes only on this thread, after Forget, so each is alive.
    for (QWidget *target : targets) target->update();
}

}  // namespace media
