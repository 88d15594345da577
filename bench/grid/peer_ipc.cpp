/*
 * Keeps one non-blocking Unix stream connection to a player's control socket. Observe connects
 * once and writes one observe_property request for each name, numbered from 1. ReadReports drains
 * whatever bytes have arrived into pending_ and passes each complete property-change line with a
 * numeric data value to the callback. A partial line waits in pending_ until its newline arrives.
 * On end of file or a read error the descriptor is closed and reset to -1, so a later Observe
 * connects afresh.
 */
#include "peer_ipc.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace bench {

PeerSocket::~PeerSocket() {
    if (fd_ >= 0) close(fd_);
}

bool PeerSocket::Observe(const std::vector<std::string> &names) {
    // Already connected: no second connection and no repeated requests.
    if (fd_ >= 0) return true;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The last byte of sun_path stays zero from addr{}, so a longer path is cut short, not left
    // unterminated.
    std::strncpy(addr.sun_path, path_.c_str(), sizeof(addr.sun_path) - 1);
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        close(fd);
        return false;
    }
    std::string requests;
    for (std::size_t i = 0; i < names.size(); ++i)
        requests += "{\"command\":[\"observe_property\"," + std::to_string(i + 1) + ",\"" + names[i] + "\"]}\n";
    // A few short lines fit in an empty socket buffer at once.
    if (write(fd, requests.data(), requests.size()) != static_cast<ssize_t>(requests.size())) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool PeerSocket::ReadReports(const std::function<void(const std::string &, double)> &changed) {
    if (fd_ < 0) return false;
    char buf[16384];
    for (;;) {
        // Reads until the socket would block; chunks are appended, so a line split across two
        // reads is joined in pending_.
        const ssize_t n = read(fd_, buf, sizeof(buf));
        if (n > 0) {
            pending_.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        // n == 0 (the player closed its end) or any error other than EAGAIN or EINTR.
        close(fd_);
        fd_ = -1;
        return false;
    }
    static const std::string kName = "\"name\":\"", kData = "\"data\":";
    // Each pass handles one complete line and erase then drops it with its newline; text after the
    // last newline waits for the next call.
    for (std::size_t nl; (nl = pending_.find('\n')) != std::string::npos; pending_.erase(0, nl + 1)) {
        const std::string line = pending_.substr(0, nl);
        if (line.find("\"event\":\"property-change\"") == std::string::npos) continue;
        const auto name = line.find(kName), data = line.find(kData);
        if (name == std::string::npos || data == std::string::npos) continue;
        const char *value = line.c_str() + data + kData.size();
        char *end = nullptr;
        // For a line holding "data":12.5, strtod reads 12.5 from just after the key.
        const double number = std::strtod(value, &end);
        if (end == value) continue;  // null: not known yet
        // The property name runs up to the next quote after "name":".
        const auto nameEnd = line.find('"', name + kName.size());
        changed(line.substr(name + kName.size(), nameEnd - name - kName.size()), number);
    }
    return true;
}

}  // namespace bench
