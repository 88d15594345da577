#include "platform/media/EngineReaper.h"

#include <malloc.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/media/MpvEngine.h"

namespace media {
namespace {
class Reaper {
public:
    ~Reaper() {
        // At exit, engines still waiting are destroyed before the process goes.
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

    void Add(std::unique_ptr<MpvEngine> engine) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(engine));
            if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
        }
        wake_.notify_one();
    }

private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
            if (queue_.empty()) return;
            std::unique_ptr<MpvEngine> engine = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            engine.reset();
            lock.lock();
            // The engines' decoders free their frames into the allocator's many per-thread
            // arenas, which keep them: once the last engine waiting is gone, the memory of a
            // closed grid goes back to the system instead of staying with the process.
            if (queue_.empty()) {
                lock.unlock();
                malloc_trim(0);
                lock.lock();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<MpvEngine>> queue_;
    bool quit_ = false;
    std::thread thread_;
};
}  // namespace

void DisposeEngine(std::unique_ptr<MpvEngine> engine) {
    static Reaper reaper;
    reaper.Add(std::move(engine));
}
}  // namespace media
