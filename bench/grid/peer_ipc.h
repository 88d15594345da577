#pragma once
// A command-line player's JSON control socket: reads its playback position and counters.
#include <string>

namespace bench {

class PeerSocket {
public:
    explicit PeerSocket(std::string path) : path_(std::move(path)) {}
    ~PeerSocket();
    PeerSocket(const PeerSocket &) = delete;
    PeerSocket &operator=(const PeerSocket &) = delete;

    const std::string &Path() const { return path_; }
    // The player's position in seconds, or a negative value when it does not answer.
    double Position();
    // A numeric property, or a negative value when it cannot be read.
    double Property(const char *name);

private:
    bool connectOnce();
    std::string path_;
    int fd_ = -1;
    std::string pending_;
};

}  // namespace bench
