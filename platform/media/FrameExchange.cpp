/*
 * Passes pictures and wake-ups between threads through one mutex and one condition variable.
 * Engine threads and the GUI set the flags engineUpdate_, resized_ and stopped_ and then notify.
 * The render thread's WaitForWork reads and clears those flags. Publish swaps in the newest
 * picture and asks the shared repaint batch for at most one repaint, and Latest re-arms that
 * request when the window paints.
 */
#include "platform/media/FrameExchange.h"

#include "platform/media/RepaintBatch.h"

#include <QWidget>
#include <cstdlib>
#include <utility>

namespace media {

namespace {
constexpr int kAlignment = 64;
}  // namespace

QImage PictureBuffer(QSize size) {
    // Rounds a row of 4-byte pixels up to a multiple of 64 bytes: a width of 100 gives 400 bytes,
    // (400 + 63) / 64 * 64 = 448.
    const qsizetype stride = (qsizetype(size.width()) * 4 + kAlignment - 1) / kAlignment * kAlignment;
    // aligned_alloc needs a size that is a multiple of the alignment, and stride already is one.
    void *buffer = std::aligned_alloc(kAlignment, std::size_t(stride * size.height()));
    if (!buffer) return {};
    // The image owns the buffer: the cleanup function frees it once the last copy of the image is
    // gone.
    return QImage(static_cast<uchar *>(buffer), size.width(), size.height(), stride, QImage::Format_RGB32,
                  [](void *p) { std::free(p); }, buffer);
}

void FrameExchange::HearWantedSizes(std::function<void(QSize)> resized) {
    std::lock_guard lock(mutex_);
    sizeHeard_ = std::move(resized);
}

void FrameExchange::StopHearingSizes() {
    std::lock_guard lock(mutex_);
    sizeHeard_ = nullptr;
}

bool FrameExchange::WaitForWork(bool *engineUpdate, bool *resized) {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wake-ups, and stop is checked first so it wins over pending
    // work.
    wake_.wait(lock, [this] { return stopped_ || engineUpdate_ || resized_; });
    if (stopped_) return false;
    *engineUpdate = std::exchange(engineUpdate_, false);
    *resized = std::exchange(resized_, false);
    return true;
}

QSize FrameExchange::WantedSize() {
    std::lock_guard lock(mutex_);
    return wanted_;
}

QImage FrameExchange::Publish(QImage image) {
    std::lock_guard lock(mutex_);
    std::swap(latest_, image);
    ++published_;
    if (target_ && !repaintPosted_) {
        repaintPosted_ = true;
        // With every other window's, at the display's rate; the target cannot go meanwhile
        // (SetTarget waits for the lock).
        RepaintBatch::Instance().Request(target_);
    }
    return image;
}

void FrameExchange::EngineUpdated() {
    {
        std::lock_guard lock(mutex_);
        engineUpdate_ = true;
    }
    // Notifies after the lock is released, so the woken render thread does not block on it
    // straight away.
    wake_.notify_one();
}

void FrameExchange::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_one();
}

void FrameExchange::SetTarget(QWidget *target) {
    std::lock_guard lock(mutex_);
    // Only a change to a different window drops the old one's pending repaint from the batch.
    if (target_ && target_ != target) RepaintBatch::Instance().Forget(target_);
    target_ = target;
    repaintPosted_ = false;
}

void FrameExchange::SetWantedSize(QSize size) {
    // An empty window size is stored as the unseen size, so the callback below never hears it.
    if (size.isEmpty()) size = kUnseen;
    {
        std::lock_guard lock(mutex_);
        if (size == wanted_) return;
        wanted_ = size;
        resized_ = true;
        // Runs while the lock is held, so the callback cannot call back into the exchange without
        // deadlocking on the non-recursive mutex.
        if (sizeHeard_ && !size.isEmpty()) sizeHeard_(size);
    }
    wake_.notify_one();
}

QImage FrameExchange::Latest() {
    std::lock_guard lock(mutex_);
    // Lets the next Publish post a new repaint request.
    repaintPosted_ = false;
    return latest_;
}

std::uint64_t FrameExchange::Published() {
    std::lock_guard lock(mutex_);
    return published_;
}

}  // namespace media
