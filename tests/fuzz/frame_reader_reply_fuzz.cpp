// Feeds arbitrary bytes to Episodra's frame-reader client as Stillpump's result block (the
// input's first byte picks the command waited for). The client must read no byte beyond the
// block, take only a reply that echoes its command, and turn an "open" reply's facts into a
// frame block size that is never negative nor wrapped.
#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "scenes/FrameReaderReplies.h"

using namespace episodra;

namespace {

// The commands the client sends, "read" with the frame numbers it can reach.
QByteArray commandOf(std::uint8_t pick) {
    switch (pick % 8) {
    case 0: return "open /films/a.avi";
    case 1: return "close";
    case 2: return "bufupdate";
    case 3: return "frames 20";
    case 4: return "timeout 5000";
    case 5: return "read 0";
    case 6: return "read 9223372036854775807 20";
    default: return "exit";
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    const QByteArray command = commandOf(data[0]);
    // The block exactly, so that a read past it shows as an overflow.
    auto *block = new std::uint8_t[kReplyBlockBytes];
    std::memset(block, 0, kReplyBlockBytes);
    std::memcpy(block, data + 1, std::min<std::size_t>(size - 1, kReplyBlockBytes));

    const bool echoed = EchoesCommand(block, command);
    if (echoed != (std::memcmp(block, command.constData(), std::size_t(command.size())) == 0 &&
                   (block[command.size()] == '\n' || block[command.size()] == 0)))
        std::abort();
    if (echoed) {
        const UnicodeString answer = ReplyAnswer(block, std::size_t(command.size()));
        if (answer.contains(QChar(0))) std::abort();
        OpenedVideo video;
        ReadOpenAnswer(answer, video);
        for (std::int64_t frames : {std::int64_t(1), std::int64_t(20)}) {
            const std::int32_t bytes = FrameBlockBytes(frames, video.width, video.height);
            if (bytes < 0) std::abort();
            if (bytes > 0 && std::int64_t(bytes) != frames * video.width * video.height * 3) std::abort();
        }
    }
    delete[] block;
    return 0;
}
