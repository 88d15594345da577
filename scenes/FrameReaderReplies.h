#pragma once
// What the frame-reader client reads out of Stillpump's result block: whether the block holds
// the reply to a command, the answer that follows the echo, the facts of an opened video, and
// the frame block's size those facts call for. Everything here reads a copy of the block.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/text/UnicodeString.h"

namespace episodra {

constexpr int kReplyBlockBytes = 1000;

// Whether the block starts with the command followed by the separator or the reply's end.
// The command is shorter than the block.
bool EchoesCommand(const std::uint8_t *block, const QByteArray &command);

// The answer after the echo of a command of `commandLength` bytes, up to the block's first zero
// byte or its end; empty when the reply ends right after the command.
UnicodeString ReplyAnswer(const std::uint8_t *block, std::size_t commandLength);

// Width, height, frame count and frame rate, as the "open" reply gives them.
struct OpenedVideo {
    std::int32_t width = 0, height = 0;
    std::int64_t frameCount = 0;
    double frameRate = 0;
};
// The answer's values, separated by white space; a missing or unreadable value leaves its field
// as it was.
void ReadOpenAnswer(const UnicodeString &answer, OpenedVideo &video);

// frames x width x height x 3 as a 32-bit size; 0 when the product does not fit or is negative
// (an answer that is not validated must not turn into a huge or wrapped size).
std::int32_t FrameBlockBytes(std::int64_t frames, std::int64_t width, std::int64_t height);

}  // namespace episodra
