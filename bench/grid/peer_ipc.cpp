#include "peer_ipc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace bench {

PeerSocket::~PeerSocket() {
    if (fd_ >= 0) close(fd_);
}

bool PeerSocket::connectOnce() {
    if (fd_ >= 0) return true;
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd_ < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path_.c_str(), sizeof(addr.sun_path) - 1);
    if (connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

double PeerSocket::Position() { return Property("playback-time"); }

double PeerSocket::Property(const char *name) {
    if (!connectOnce()) return -1;
    const std::string request =
        std::string("{\"command\":[\"get_property\",\"") + name + "\"],\"request_id\":7}\n";
    if (write(fd_, request.data(), request.size()) < 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < deadline) {
        for (std::size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
            const std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            if (line.find("\"request_id\":7") == std::string::npos) continue;  // an event
            const auto at = line.find("\"data\":");
            if (at == std::string::npos) return -1;
            return std::strtod(line.c_str() + at + 7, nullptr);
        }
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fd_, buf, sizeof(buf));
        if (n <= 0) return -1;
        pending_.append(buf, static_cast<std::size_t>(n));
    }
    return -1;
}

}  // namespace bench
