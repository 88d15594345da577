/*
 * Starts one thread per requested engine, and each thread starts its engine and loads the file.
 * Each result lands in a shared State under its mutex and is marked ready. TakeNext hands the
 * results out in index order to the graphs being built, waiting for any that are not ready yet.
 * The destructor joins every worker and disposes the engines that nobody took.
 */
#include "platform/media/GraphPreparation.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files/FileNames.h"
#include "platform/media/EngineReaper.h"
#include "platform/media/VolumeFollowers.h"

namespace media {
// Shared by the workers, which reach it by reference, and by TakeNext through live_.
struct GraphPreparation::State {
    std::mutex mutex;
    std::condition_variable done;
    std::vector<PreparedEngine> engines;
    std::vector<bool> ready;
    // Index of the engine TakeNext hands out next.
    int next = 0;
    // Loads still running, so the worker that brings it to zero can end the many-loads phase.
    int loading = 0;
    std::vector<std::thread> workers;
};

GraphPreparation::State *GraphPreparation::live_ = nullptr;

GraphPreparation::GraphPreparation(const QString &file, int count, EngineMaker make, OpenAt openAt)
    : state_(std::make_shared<State>()) {
    State &s = *state_;
    // A negative count gives no engines.
    s.engines.resize(std::max(count, 0));
    s.ready.assign(s.engines.size(), false);
    const QString path = QDir::cleanPath(AbsoluteFileName(file));
    // The volume is read once, on the constructing thread, and every engine starts at it.
    const double volume = EngineVolumeFor(CurrentWaveVolume());
    s.loading = static_cast<int>(s.engines.size());
    if (s.loading > 0) BeginManyLoads();
    auto prepare = [&s, path, volume, make, openAt](std::size_t i) {
        PreparedEngine prepared;
        prepared.file = path;
        std::unique_ptr<PlaybackEngine> engine = make(volume);
        if (engine && engine->Ok()) {
            const int index = static_cast<int>(i);
            PlaybackEngine::OpenAt at = [openAt, index](LONGLONG duration) {
                return openAt ? openAt(index, duration) : LONGLONG{0};
            };
            // A missing file is not loaded, so loaded keeps E_FAIL while the engine is still
            // handed out.
            if (IsExistingFile(path)) prepared.loaded = engine->Load(path, kLoadTimeoutMs, std::move(at));
            prepared.engine = std::move(engine);
        } else if (engine) {
            // An engine that was made but is not Ok is disposed, and prepared.engine stays null.
            DisposeEngine(std::move(engine));
        }
        bool last = false;
        {
            std::lock_guard lock(s.mutex);
            s.engines[i] = std::move(prepared);
            s.ready[i] = true;
            last = --s.loading == 0;
        }
        // Pairs with BeginManyLoads, which only ran when there was at least one load.
        if (last) EndManyLoads();
        s.done.notify_all();
        // Wakes the GUI thread if it waits for this engine in its event loop.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
    };
    for (std::size_t i = 0; i < s.engines.size(); ++i) s.workers.emplace_back(prepare, i);
    // Replaces any earlier live preparation, whose engines TakeNext then no longer reaches.
    live_ = state_.get();
}

GraphPreparation::~GraphPreparation() {
    // Clears live_ only if a later preparation has not already replaced this one.
    if (live_ == state_.get()) live_ = nullptr;
    // Joins before disposing, since the workers write into engines and use the State by reference.
    for (std::thread &t : state_->workers) t.join();
    for (PreparedEngine &p : state_->engines)
        if (p.engine) DisposeEngine(std::move(p.engine));
}

bool GraphPreparation::TakeNext(PreparedEngine *out) {
    State *s = live_;
    if (!s) return false;
    std::unique_lock lock(s->mutex);
    if (s->next >= static_cast<int>(s->engines.size())) return false;
    const int i = s->next++;
    // With an application, each worker's empty queued call wakes processEvents so that ready is
    // checked again; without one, the condition variable does the waking.
    while (!s->ready[i]) {
        if (QCoreApplication::instance()) {
            lock.unlock();
            // Paints and timers go on; clicks and keys wait until the graphs are built.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
            lock.lock();
        } else {
            s->done.wait(lock);
        }
    }
    *out = std::move(s->engines[i]);
    return true;
}

}  // namespace media
