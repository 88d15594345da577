#include "platform/media/EngineReaper.h"

#include <malloc.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/MpvEngine.h"

namespace media {
namespace {
// A closed grid hands over dozens of engines at once, and each takes a while to shut down
// (mostly waiting for its threads): several go at a time, so that its memory is back soon.
constexpr unsigned kMaxWorkers = 8;

class Reaper {
public:
    ~Reaper() {
        // At exit, engines still waiting are destroyed before the process goes.
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (std::thread &t : workers_) t.join();
    }

    void Add(std::unique_ptr<MpvEngine> engine) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(engine));
            ++pending_;
            const unsigned wanted = std::min(kMaxWorkers, std::max(2u, std::thread::hardware_concurrency()));
            if (idle_ == 0 && workers_.size() < wanted) workers_.emplace_back([this] { Loop(); });
        }
        wake_.notify_one();
    }

    int Pending() {
        std::lock_guard lock(mutex_);
        return pending_;
    }

private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
            --idle_;
            if (queue_.empty()) return;
            std::unique_ptr<MpvEngine> engine = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            engine.reset();
            lock.lock();
            // The engines' decoders free their frames into the allocator's many per-thread
            // arenas, which keep them: once the last engine waiting is gone, the memory of a
            // closed grid goes back to the system instead of staying with the process.
            if (--pending_ == 0) {
                lock.unlock();
                malloc_trim(0);
                lock.lock();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<MpvEngine>> queue_;
    int pending_ = 0;
    unsigned idle_ = 0;
    bool quit_ = false;
    std::vector<std::thread> workers_;
};

Reaper &reaper() {
    static Reaper r;
    return r;
}
}  // namespace

void DisposeEngine(std::unique_ptr<MpvEngine> engine) { reaper().Add(std::move(engine)); }

int EnginesBeingDisposed() { return reaper().Pending(); }
}  // namespace media
