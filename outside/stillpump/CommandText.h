#pragma once
// The commands of the frame-reader exchange, read from the text in the command block.
//
// Numbers are decimal digits without a sign; a text that is not one of the commands, or whose
// numbers are missing, signed, out of range or followed by anything, is no command at all.
#include <cstdint>
#include <optional>
#include <string>

namespace stillpump {

// One read delivers 1 to 20 frames.
constexpr int kMostFramesPerRead = 20;

struct Command {
    enum Kind { Open, Close, Frames, BufUpdate, Read, TimeOut, Exit };
    explicit Command(Kind k) : kind(k) {}
    Kind kind;
    std::string path;         // Open: the rest of the line after "open ", as bytes
    std::int64_t frame = 0;   // Read: the first frame
    int count = 0;            // Read: frames to deliver (0 = as set by "frames"); Frames, TimeOut: n
};

std::optional<Command> ParseCommand(const std::string &text);

}  // namespace stillpump
