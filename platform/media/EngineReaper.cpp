#include "platform/media/EngineReaper.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

#include "platform/media/PlaybackEngine.h"

namespace media {
namespace {
// A closed grid hands over dozens of engines at once, and each takes a while to shut down
// (mostly waiting for its threads): several go at a time, so that its memory is back soon.
constexpr int kMaxWorkers = 8;

class Reaper {
public:
    ~Reaper() {
        // At exit, engines still waiting are destroyed before the process goes.
        std::list<Worker> workers;
        {
            std::lock_guard lock(mutex_);
            workers.swap(workers_);
        }
        for (Worker &w : workers) w.thread.join();
    }

    void Add(std::unique_ptr<PlaybackEngine> engine) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(engine));
        ++pending_;
        joinFinished();
        const int wanted = std::min(kMaxWorkers, std::max(2, static_cast<int>(std::thread::hardware_concurrency())));
        if (static_cast<int>(workers_.size()) < std::min(pending_, wanted)) {
            workers_.emplace_back();
            Worker *w = &workers_.back();
            w->thread = std::thread([this, w] { work(w); });
        }
    }

    int Pending() {
        std::lock_guard lock(mutex_);
        return pending_;
    }

private:
    struct Worker {
        std::thread thread;
        bool done = false;
    };

    // A worker ends once nothing is left to destroy: no thread stays behind for nothing.
    void work(Worker *self) {
        std::unique_lock lock(mutex_);
        while (!queue_.empty()) {
            std::unique_ptr<PlaybackEngine> engine = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            engine.reset();
            lock.lock();
            // The engines' decoders free their frames into the allocator's many per-thread
            // arenas: once the last engine waiting is gone, what they keep goes back to the system.
            if (--pending_ == 0) {
                lock.unlock();
                malloc_trim(0);
                lock.lock();
            }
        }
        self->done = true;
    }

    // With the mutex held.
    void joinFinished() {
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (!it->done) {
                ++it;
                continue;
            }
            it->thread.join();
            it = workers_.erase(it);
        }
    }

    std::mutex mutex_;
    std::deque<std::unique_ptr<PlaybackEngine>> queue_;
    int pending_ = 0;
    std::list<Worker> workers_;
};

Reaper &reaper() {
    static Reaper r;
    return r;
}
}  // namespace

// The limits that return freed memory to the system.
constexpr int kMmapThreshold = 256 * 1024;
constexpr int kTrimThreshold = 128 * 1024;

void ReturnFreedMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
        // By default the allocator raises its limits as large blocks are freed, so that the
        // frames and packets of many engines end up in its per-thread arenas, whose free tops it
        // keeps resident up to tens of MiB each, even after a trim: a closed grid left hundreds
        // of MiB with the process. With fixed limits a large block comes from the system and
        // goes back when freed (decoders reuse their frames, so this is rare), and an arena
        // gives back its free top.
        mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    });
}

void ShareAllocatorArenas() {
    mallopt(M_ARENA_MAX, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
}

namespace {
std::mutex g_manyLoadsMutex;
int g_manyLoads = 0;
}  // namespace

void BeginManyLoads() {
    ReturnFreedMemory();
    std::lock_guard lock(g_manyLoadsMutex);
    if (g_manyLoads++ > 0) return;
    // Every engine that opens a file takes its buffers and its decoder's frames fresh (a libmpv
    // engine also zeroes a 10 MiB probe buffer and drops it again). Memory fresh from the
    // system costs a page fault for every 4 KiB, a large share of what a grid of engines takes
    // to open; kept by the allocator while they load, the blocks one engine frees are the ones
    // the next one takes (the more so where their threads share a few arenas:
    // ShareAllocatorArenas).
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
}

void EndManyLoads() {
    {
        std::lock_guard lock(g_manyLoadsMutex);
        if (g_manyLoads == 0 || --g_manyLoads > 0) return;
        mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    }
    // What nobody took again goes back now.
    malloc_trim(0);
}

void DisposeEngine(std::unique_ptr<PlaybackEngine> engine) { reaper().Add(std::move(engine)); }

int EnginesBeingDisposed() { return reaper().Pending(); }
}  // namespace media
