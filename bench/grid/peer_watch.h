#pragma once
// What the command-line players of a grid do, from their own reports: how far each has played
// (its A-B loop included), how long its picture stood still, and how many frames it dropped.
#include <QElapsedTimer>
#include <memory>
#include <string>
#include <vector>

#include "peer_ipc.h"

namespace bench {

class PeerWatch {
public:
    // One player a segment: player i loops [i x segment, (i + 1) x segment).
    PeerWatch(const std::vector<std::string> &socketPaths, double segment);

    // Reads reports for the given time, connecting to players whose sockets have appeared.
    void Pump(int ms);
    // Every player answers and has played on from where it started.
    bool AllPlaying() const;
    // From now on advances, still pictures and dropped frames are counted.
    void StartCounting();

    // Media seconds each player moved on since counting began, averaged over the players.
    double Advanced() const;
    // Frames dropped by all the players since counting began.
    double Dropped() const;
    // Seconds: the longest time one player's position stood still while counting.
    double LongestStill() const;

private:
    struct Peer {
        std::unique_ptr<PeerSocket> socket;
        double segmentStart = 0;
        double position = -1;
        double advanced = 0;
        bool moved = false;
        qint64 changedMs = 0;
        // Frames dropped since the player started, and the counters' last reports.
        double drops = 0, decoderDrops = 0, dropsAtStart = 0;
        double dropsSeen = 0, decoderDropsSeen = 0;
    };
    void report(Peer &peer, const std::string &name, double value, qint64 nowMs);

    std::vector<Peer> peers_;
    double segment_;
    QElapsedTimer clock_;
    bool counting_ = false;
    qint64 longestStillMs_ = 0;
};

}  // namespace bench
