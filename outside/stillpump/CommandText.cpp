/*
 * Turns one command text into a Command, or into nothing unless the text matches a command
 * exactly. Bare words must equal the whole text; the others are matched by their prefix with its
 * space, and their rest goes to number, which takes digits only and checks an upper limit.
 */
#include "outside/stillpump/CommandText.h"

#include <charconv>

namespace stillpump {
namespace {

bool startsWith(const std::string &text, const char *prefix, std::string &rest) {
    const std::string p(prefix);
    if (text.compare(0, p.size(), p) != 0)
        return false;
    rest = text.substr(p.size());
    return true;
}

// The whole text as a decimal number of digits only, within 0 to limit.
template <typename T>
std::optional<T> number(const std::string &text, T limit) {
    // Checking for digits first rejects a sign, which from_chars would read for a signed T.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value too large for T, such as "99999999999" for int, fails with an error here.
    if (error != std::errc() || end != text.data() + text.size() || value > limit)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<Command> ParseCommand(const std::string &text) {
    std::string rest;
    if (text == "close")
        return Command{Command::Close};
    if (text == "bufupdate")
        return Command{Command::BufUpdate};
    if (text == "exit")
        return Command{Command::Exit};
    if (startsWith(text, "open ", rest)) {
        if (rest.empty())
            return std::nullopt;
        Command c{Command::Open};
        c.path = rest;
        return c;
    }
    if (startsWith(text, "frames ", rest)) {
        const auto n = number<int>(rest, kMostFramesPerRead);
        // Zero is refused, so frames per read stays within 1 to 20.
        if (!n || *n == 0)
            return std::nullopt;
        Command c{Command::Frames};
        c.count = *n;
        return c;
    }
    if (startsWith(text, "timeout ", rest)) {
        const auto n = number<int>(rest, 1 << 30);
        if (!n)
            return std::nullopt;
        Command c{Command::TimeOut};
        c.count = *n;
        return c;
    }
    if (startsWith(text, "read ", rest)) {
        const std::size_t space = rest.find(' ');
        // Without a space, substr takes the whole rest: "read 7" gives frame 7 and count 0. "read
        // 7 " fails, because its count is empty.
        const auto frame = number<std::int64_t>(rest.substr(0, space), INT64_MAX);
        if (!frame)
            return std::nullopt;
        Command c{Command::Read};
        c.frame = *frame;
        if (space != std::string::npos) {
            const auto k = number<int>(rest.substr(space + 1), kMostFramesPerRead);
            if (!k || *k == 0)
                return std::nullopt;
            c.count = *k;
        }
        return c;
    }
    return std::nullopt;
}

}  // namespace stillpump
