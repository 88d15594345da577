#pragma once
// Graphs made ahead of need. A program about to build many playbacks of one file (a grid of
// them) would otherwise start each engine and wait for each load in turn, which adds up to
// seconds. While a preparation lives, every engine it was asked for is started and loads the
// file on a thread of its own, all at once; the next graphs created take those engines in
// order, and their render of the same file only waits for its own load to be over, with the
// window still painting meanwhile. Engines that nobody took are disposed with the preparation.
// Each engine opens the file where its graph will be sought first (the graphs' first seek
// there then finds the picture shown already), so that no picture is decoded twice.
#include <QString>
#include <functional>
#include <memory>

#include "platform/media/PlaybackEngine.h"

namespace media {

struct PreparedEngine {
    std::unique_ptr<PlaybackEngine> engine;  // null when it could not be started
    QString file;                       // absolute path of the file it loaded
    HRESULT loaded = E_FAIL;            // the load's result
};

class GraphPreparation {
public:
    // Where the engine for the index-th graph opens the file, from the file's duration (both
    // in 100 ns units).
    using OpenAt = std::function<LONGLONG(int index, LONGLONG duration)>;
    // Makes one engine at the volume given (engine units); the program says which engine its
    // graphs play on.
    using EngineMaker = std::function<std::unique_ptr<PlaybackEngine>(double volume)>;
    // Without `openAt`, every engine opens the file at its start.
    GraphPreparation(const QString &file, int count, EngineMaker make, OpenAt openAt = {});
    ~GraphPreparation();
    GraphPreparation(const GraphPreparation &) = delete;
    GraphPreparation &operator=(const GraphPreparation &) = delete;

    // The next prepared engine of the live preparation (waiting for it, with the window's own
    // events still handled; the user's input waits); false when none is left or none lives.
    static bool TakeNext(PreparedEngine *out);

private:
    struct State;
    // One preparation at a time: the one whose graphs are being built now.
    static State *live_;
    std::shared_ptr<State> state_;
};

}  // namespace media
