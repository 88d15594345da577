/*
 * Follows a set of players through their control sockets. The constructor gives player i the
 * segment starting at i x segment. Pump polls the connected sockets for a given time and feeds
 * each report through report, which keeps the player's position, the time of its last report and
 * drop counters that survive the counters restarting. Before StartCounting, reports only set
 * positions and the moved flag that AllPlaying checks. After it, advances and still times
 * accumulate, and Advanced, Dropped and LongestStill read them out.
 */
#include "peer_watch.h"

#include <poll.h>

#include <algorithm>

namespace bench {

namespace {
const std::vector<std::string> kReported = {"playback-time", "frame-drop-count", "decoder-frame-drop-count"};

// A player's drop counters start again from 0 at its loop's seek: what they report after that
// is added to what they had counted before.
void countDrops(double &total, double &seen, double reported) {
    // Example: seen 10, then 3 after a loop adds 3 rather than -7; seen 10, then 12 adds 2.
    total += reported >= seen ? reported - seen : reported;
    seen = reported;
}
}  // namespace

PeerWatch::PeerWatch(const std::vector<std::string> &socketPaths, double segment) : segment_(segment) {
    peers_.resize(socketPaths.size());
    for (std::size_t i = 0; i < socketPaths.size(); ++i) {
        peers_[i].socket = std::make_unique<PeerSocket>(socketPaths[i]);
        // With a 4-second segment, player 2 starts at 8.
        peers_[i].segmentStart = static_cast<double>(i) * segment;
    }
    clock_.start();
}

void PeerWatch::report(Peer &peer, const std::string &name, double value, qint64 nowMs) {
    if (name == "frame-drop-count") countDrops(peer.drops, peer.dropsSeen, value);
    if (name == "decoder-frame-drop-count") countDrops(peer.decoderDrops, peer.decoderDropsSeen, value);
    if (name != "playback-time") return;
    // Position -1 means no report yet, so the first report only sets the position.
    if (peer.position >= 0 && counting_) {
        if (value > peer.position) {
            // For the loop branch below, with segment 4, start 8, position 11.5 and new value
            // 8.25: 0.5 + 0.25 = 0.75 is added.
            peer.advanced += value - peer.position;
        } else if (value < peer.position) {
            // The A-B loop: the rest of the segment before it, the new start's share after it.
            peer.advanced += std::max(0.0, peer.segmentStart + segment_ - peer.position) +
                             std::max(0.0, value - peer.segmentStart);
        }
        // changedMs is set on every playback-time report, so this is the longest gap between two
        // reports of one player.
        longestStillMs_ = std::max(longestStillMs_, nowMs - peer.changedMs);
    }
    if (peer.position >= 0 && value != peer.position) peer.moved = true;
    peer.position = value;
    peer.changedMs = nowMs;
}

void PeerWatch::Pump(int ms) {
    // The deadline, in milliseconds on clock_.
    const qint64 until = clock_.elapsed() + ms;
    do {
        std::vector<pollfd> fds;
        std::vector<Peer *> owners;
        for (Peer &p : peers_) {
            // Unconnected players are tried again on every pass; Observe fails until the player's
            // socket exists.
            if (!p.socket->Connected() && !p.socket->Observe(kReported)) continue;
            fds.push_back({p.socket->Fd(), POLLIN, 0});
            owners.push_back(&p);
        }
        const qint64 left = std::max<qint64>(0, until - clock_.elapsed());
        // Not all there yet: look for the missing sockets again soon.
        const int wait = static_cast<int>(std::min<qint64>(left, owners.size() < peers_.size() ? 50 : 20));
        // On a timeout or error the loop checks the deadline and tries the missing sockets again.
        if (poll(fds.data(), fds.size(), wait) <= 0) continue;
        // One timestamp serves every report read in this pass.
        const qint64 now = clock_.elapsed();
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            Peer &p = *owners[i];
            // A socket closed here is no longer Connected, so the next pass calls Observe for it
            // again.
            p.socket->ReadReports([&](const std::string &name, double value) { report(p, name, value, now); });
        }
    } while (clock_.elapsed() < until);
}

bool PeerWatch::AllPlaying() const {
    return std::all_of(peers_.begin(), peers_.end(), [](const Peer &p) { return p.socket->Connected() && p.moved; });
}

void PeerWatch::StartCounting() {
    const qint64 now = clock_.elapsed();
    for (Peer &p : peers_) {
        p.advanced = 0;
        // Still time is measured from now, not from reports before counting began.
        p.changedMs = now;
        p.dropsAtStart = p.drops + p.decoderDrops;
    }
    longestStillMs_ = 0;
    counting_ = true;
}

double PeerWatch::Advanced() const {
    double total = 0;
    for (const Peer &p : peers_) total += p.advanced;
    // No players gives 0 rather than a division by zero.
    return peers_.empty() ? 0 : total / static_cast<double>(peers_.size());
}

double PeerWatch::Dropped() const {
    double total = 0;
    // Summed over the players, not averaged.
    for (const Peer &p : peers_) total += std::max(0.0, p.drops + p.decoderDrops - p.dropsAtStart);
    return total;
}

double PeerWatch::LongestStill() const {
    qint64 longest = longestStillMs_;
    // A picture still standing when the count is read.
    const qint64 now = clock_.elapsed();
    // Example: a player last reported 1.2 s ago while the recorded longest is 0.8 s gives 1.2.
    for (const Peer &p : peers_) longest = std::max(longest, now - p.changedMs);
    return longest / 1000.0;
}

}  // namespace bench
