/*
 * Counts each film's frames once per version of its file, however many threads ask. CountedOnce
 * keys the shared map by device, inode, size and change time under one mutex. The first caller for
 * a key runs the count outside the lock while later ones wait on the condition variable, and
 * ForgetOldest keeps the number of known counts near kFilmsKept.
 */
#include "platform/decoding/FrameCounts.h"

#include <sys/stat.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <tuple>

namespace decoding {
namespace {
// Films whose counts are kept: those of a session's few open films, with room to spare.
constexpr std::size_t kFilmsKept = 16;

struct FileState {
    dev_t device;
    ino_t inode;
    off_t size;
    std::int64_t changedSeconds;
    long changedNanoseconds;
    bool operator<(const FileState &o) const {
        return std::tie(device, inode, size, changedSeconds, changedNanoseconds) <
               std::tie(o.device, o.inode, o.size, o.changedSeconds, o.changedNanoseconds);
    }
};

struct Count {
    bool counting = false;
    bool known = false;
    std::int64_t frames = 0;
    std::uint64_t order = 0;  // when it became known
};

std::mutex g_mutex;
std::condition_variable g_counted;
std::map<FileState, Count> g_counts;
std::uint64_t g_known = 0;

// Makes room for one more count: the one known longest goes.
void ForgetOldest() {
    auto oldest = g_counts.end();
    std::size_t known = 0;
    for (auto i = g_counts.begin(); i != g_counts.end(); ++i) {
        if (!i->second.known) continue;
        ++known;
        if (oldest == g_counts.end() || i->second.order < oldest->second.order) oldest = i;
    }
    if (known >= kFilmsKept && oldest != g_counts.end()) g_counts.erase(oldest);
}
}  // namespace

std::int64_t CountedOnce(const std::string &path, const std::function<std::int64_t()> &count) {
    struct stat s {};
    // A file that cannot be stat'ed is counted every time, and nothing is kept.
    if (stat(path.c_str(), &s) != 0) return count();
    const FileState file{s.st_dev, s.st_ino, s.st_size, std::int64_t(s.st_mtim.tv_sec), s.st_mtim.tv_nsec};
    {
        std::unique_lock lock(g_mutex);
        for (;;) {
            Count &c = g_counts[file];
            if (c.known) return c.frames;
            if (!c.counting) {
                c.counting = true;
                break;
            }
            // The loop looks again after waking, since a failed count erases the entry and a
            // waiter then counts itself.
            g_counted.wait(lock);
        }
    }
    const std::int64_t frames = count();
    {
        std::lock_guard lock(g_mutex);
        // Room is made only for a count that will be kept; entries still counting are never
        // evicted.
        if (frames >= 0) ForgetOldest();
        Count &c = g_counts[file];
        c.counting = false;
        if (frames >= 0) {
            c.known = true;
            c.frames = frames;
            c.order = ++g_known;
        } else {
            // A negative count is not kept, so the next caller tries again.
            g_counts.erase(file);
        }
    }
    g_counted.notify_all();
    return frames;
}

}  // namespace decoding
