// Feeds arbitrary bytes to Stillpump as the text in its command block, up to the block's zero
// byte as the server takes it. A command it accepts is within the exchange's limits, and the
// command written out again the way the client writes it reads back as the same command.
#include <cstdlib>
#include <cstring>
#include <string>

#include "outside/stillpump/CommandText.h"
#include "outside/stillpump/FrameServer.h"

using namespace stillpump;

namespace {

std::string textOf(const Command &c) {
    switch (c.kind) {
    case Command::Open: return "open " + c.path;
    case Command::Close: return "close";
    case Command::Frames: return "frames " + std::to_string(c.count);
    case Command::BufUpdate: return "bufupdate";
    case Command::Read:
        return "read " + std::to_string(c.frame) + (c.count ? " " + std::to_string(c.count) : std::string());
    case Command::TimeOut: return "timeout " + std::to_string(c.count);
    case Command::Exit: return "exit";
    }
    std::abort();
}

bool same(const Command &a, const Command &b) {
    return a.kind == b.kind && a.path == b.path && a.frame == b.frame && a.count == b.count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::size_t inBlock = std::min<std::size_t>(size, kBlockBytes - 1);
    const void *zero = std::memchr(data, 0, inBlock);
    const std::string text(reinterpret_cast<const char *>(data),
                           zero ? static_cast<const std::uint8_t *>(zero) - data : inBlock);
    const std::optional<Command> command = ParseCommand(text);
    if (!command) return 0;
    switch (command->kind) {
    case Command::Open:
        if (command->path.empty()) std::abort();
        break;
    case Command::Frames:
        if (command->count < 1 || command->count > kMostFramesPerRead) std::abort();
        break;
    case Command::Read:
        if (command->frame < 0 || command->count < 0 || command->count > kMostFramesPerRead) std::abort();
        break;
    case Command::TimeOut:
        if (command->count < 0) std::abort();
        break;
    default: break;
    }
    const std::optional<Command> again = ParseCommand(textOf(*command));
    if (!again || !same(*again, *command)) std::abort();
    return 0;
}
