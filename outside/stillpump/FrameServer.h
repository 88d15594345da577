#pragma once
// Stillpump's side of the frame-reader exchange.
//
// Under a share name it creates three named blocks - commands (1000 bytes), replies (1000
// bytes) and frames - and then the mutex "STILLPUMP_" + name, whose existence tells the client
// that the blocks are there. A command is the text at the start of the command block, up to its
// zero byte; it is taken once the block holds a new, steady text. Every command that succeeds
// is answered, after its work is done, by its own text, a line feed as the separator, the answer
// and a zero byte. The first byte of the echo is written last, so a client that sees the whole
// echo sees the complete answer and the filled frame block. A command that fails, or a text that
// is no command, gets no reply: the result block then holds kDeclined followed by the text and a
// zero byte, which no echo starts with, so that a client knows at once that no reply is coming
// instead of guessing from how long it has waited (a slow machine takes long for anything).
#include <QByteArray>
#include <cstdint>
#include <string>

#include "platform/decoding/VideoFrameDecoder.h"
#include "platform/kernel/KernelObjects.h"

namespace stillpump {

constexpr int kBlockBytes = 1000;
constexpr char kDeclined = '\x15';

class FrameServer {
public:
    FrameServer() = default;
    ~FrameServer();
    FrameServer(const FrameServer &) = delete;
    FrameServer &operator=(const FrameServer &) = delete;

    // Creates the blocks and the mutex; false when another server holds the name or an object
    // cannot be made.
    bool Create(const UnicodeString &shareName);

    // Handles the command in the block when it is new; true when one was taken.
    bool Poll();
    bool ExitRequested() const { return exitRequested_; }

private:
    void handle(const std::string &text);
    void reply(const std::string &command, const std::string &answer);
    void decline(const std::string &text);
    void writeResult(std::string text);
    bool read(std::int64_t first, int frames);
    bool makeDataBlock(std::size_t bytes);
    void closeDataBlock();

    UnicodeString name_;
    HANDLE mutex_ = nullptr;
    HANDLE command_ = nullptr, result_ = nullptr, data_ = nullptr;
    std::uint8_t *commandView_ = nullptr, *resultView_ = nullptr, *dataView_ = nullptr;
    std::size_t dataBytes_ = 0;
    std::string lastText_;    // the command text taken last
    bool replied_ = false;    // the command taken last has been answered
    VideoFrameDecoder video_;
    int framesPerRead_ = 1;
    int timeoutMs_ = 0;       // a read that takes longer gives up; 0 = no limit
    bool exitRequested_ = false;
};

}  // namespace stillpump
