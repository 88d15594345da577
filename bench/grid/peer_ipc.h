#pragma once
// A command-line player's JSON control socket: the player is asked to report properties as
// they change, and the reports are read without waiting. Asking for a property and waiting for
// the reply would take a busy player hundreds of milliseconds each, too long for 36 of them.
#include <functional>
#include <string>
#include <vector>

namespace bench {

class PeerSocket {
public:
    explicit PeerSocket(std::string path) : path_(std::move(path)) {}
    ~PeerSocket();
    PeerSocket(const PeerSocket &) = delete;
    PeerSocket &operator=(const PeerSocket &) = delete;

    // Connects and asks for reports of the properties; false while the player has not made
    // its socket yet (it is started, not ready).
    bool Observe(const std::vector<std::string> &names);
    bool Connected() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // Reads what has arrived, calling `changed` for each numeric property report; false once
    // the player has closed the socket.
    bool ReadReports(const std::function<void(const std::string &name, double value)> &changed);

private:
    std::string path_;
    int fd_ = -1;
    std::string pending_;
};

}  // namespace bench
