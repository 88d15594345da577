#include "outside/stillpump/FrameServer.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstring>
#include <thread>

#include "outside/stillpump/CommandText.h"

namespace stillpump {
namespace {

// The client maps this much of the frame block before any video is open.
constexpr std::size_t kSmallestDataBytes = 20;

UnicodeString objectName(const char *stem, const UnicodeString &share) { return QString::fromLatin1(stem) + share; }

HANDLE createBlock(const UnicodeString &name, std::size_t bytes, std::uint8_t *&view) {
    HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, DWORD(std::uint64_t(bytes) >> 32),
                                 DWORD(bytes & 0xFFFFFFFFu), name);
    view = h ? static_cast<std::uint8_t *>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, bytes)) : nullptr;
    if (h && !view) {
        CloseHandle(h);
        return nullptr;
    }
    // A block left by a server that was killed is reused: it must not hold an old reply.
    if (view)
        std::memset(view, 0, bytes);
    return h;
}

// The text at the start of a block, up to its zero byte; none when the block has no zero byte.
bool blockText(const std::uint8_t *block, std::string &text) {
    const void *zero = std::memchr(block, 0, kBlockBytes);
    if (!zero)
        return false;
    text.assign(reinterpret_cast<const char *>(block), static_cast<const std::uint8_t *>(zero) - block);
    return true;
}

std::string rateText(double rate) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rate);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

FrameServer::~FrameServer() {
    // The mutex goes first: once it is gone no client takes the blocks for a running server.
    if (mutex_)
        CloseHandle(mutex_);
    closeDataBlock();
    for (auto [handle, view] : {std::pair{command_, commandView_}, std::pair{result_, resultView_}}) {
        if (view)
            UnmapViewOfFile(view);
        if (handle)
            CloseHandle(handle);
    }
}

bool FrameServer::Create(const UnicodeString &shareName) {
    name_ = shareName;
    if (HANDLE other = OpenMutex(MUTEX_ALL_ACCESS, false, objectName("STILLPUMP_", name_))) {
        CloseHandle(other);
        return false;
    }
    command_ = createBlock(objectName("STILLPUMP_COMMAND_NAME_", name_), kBlockBytes, commandView_);
    result_ = createBlock(objectName("STILLPUMP_RESULT_NAME_", name_), kBlockBytes, resultView_);
    if (!command_ || !result_ || !makeDataBlock(kSmallestDataBytes))
        return false;
    mutex_ = CreateMutex(nullptr, true, objectName("STILLPUMP_", name_));
    return mutex_ && GetLastError() != ERROR_ALREADY_EXISTS;
}

bool FrameServer::makeDataBlock(std::size_t bytes) {
    closeDataBlock();
    data_ = createBlock(objectName("STILLPUMP_DATA_NAME_", name_), std::max(bytes, kSmallestDataBytes), dataView_);
    dataBytes_ = data_ ? std::max(bytes, kSmallestDataBytes) : 0;
    return data_ != nullptr;
}

void FrameServer::closeDataBlock() {
    if (dataView_)
        UnmapViewOfFile(dataView_);
    if (data_)
        CloseHandle(data_);  // removes the name, so the next block can take it
    data_ = nullptr;
    dataView_ = nullptr;
    dataBytes_ = 0;
}

bool FrameServer::Poll() {
    std::string text;
    if (!blockText(commandView_, text) || text == lastText_)
        return false;
    // The client writes a command with one copy; a text read while it writes may be torn, so
    // the text counts once it reads the same a moment later.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::string again;
    if (!blockText(commandView_, again) || again != text)
        return false;
    lastText_ = text;
    replied_ = false;
    handle(text);
    if (!replied_)
        decline(text);
    return true;
}

void FrameServer::handle(const std::string &text) {
    const std::optional<Command> command = ParseCommand(text);
    if (!command)
        return;
    switch (command->kind) {
    case Command::Open: {
        video_.Close();
        if (!video_.Open(command->path))
            return;  // a failed open is never answered
        reply(text, std::to_string(video_.Width()) + " " + std::to_string(video_.Height()) + " " +
                        std::to_string(video_.FrameCount()) + " " + rateText(video_.FrameRate()));
        return;
    }
    case Command::Close:
        video_.Close();
        reply(text, "");
        return;
    case Command::Frames:
        framesPerRead_ = command->count;
        reply(text, "");
        return;
    case Command::BufUpdate:
        if (makeDataBlock(std::size_t(framesPerRead_) * video_.FrameBytes()))
            reply(text, "");
        return;
    case Command::Read:
        if (read(command->frame, command->count ? command->count : framesPerRead_))
            reply(text, "");
        return;
    case Command::TimeOut:
        timeoutMs_ = command->count;
        reply(text, "");
        return;
    case Command::Exit:
        reply(text, "");
        exitRequested_ = true;
        return;
    }
}

bool FrameServer::read(std::int64_t first, int frames) {
    const std::size_t frameBytes = video_.FrameBytes();
    if (!video_.IsOpen() || !dataView_ || frameBytes == 0 || frameBytes > dataBytes_)
        return false;
    const auto deadline = timeoutMs_ > 0 ? VideoFrameDecoder::Clock::now() + std::chrono::milliseconds(timeoutMs_)
                                         : VideoFrameDecoder::Clock::time_point::max();
    // Only what the block holds: a block made before a larger video was opened is not overrun.
    const int fitting = std::min<std::int64_t>(frames, std::int64_t(dataBytes_ / frameBytes));
    for (int i = 0; i < fitting; ++i) {
        std::uint8_t *out = dataView_ + std::size_t(i) * frameBytes;
        if (video_.ReadFrame(first + i, out, deadline))
            continue;
        if (i == 0)
            return false;
        // Frames past the end of the video are black.
        std::memset(out, 0, std::size_t(fitting - i) * frameBytes);
        break;
    }
    return true;
}

void FrameServer::reply(const std::string &command, const std::string &answer) {
    // A command is one line, so a line feed cannot be part of it: as the separator it ends the
    // echo unmistakably ("read 16" is no prefix of the reply to "read 160").
    std::string text = command;
    if (text.size() + 1 < std::size_t(kBlockBytes))
        text.push_back('\n');
    text += answer;
    writeResult(std::move(text));
    replied_ = true;
}

void FrameServer::decline(const std::string &text) { writeResult(kDeclined + text); }

void FrameServer::writeResult(std::string text) {
    text.resize(std::min<std::size_t>(text.size(), kBlockBytes - 1));
    text.push_back('\0');
    std::atomic_ref<std::uint8_t> first(resultView_[0]);
    // The old echo is spoilt first, the new one completed last: a client polling meanwhile
    // matches neither half.
    first.store(0, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    std::memcpy(resultView_ + 1, text.data() + 1, text.size() - 1);
    std::atomic_thread_fence(std::memory_order_release);
    first.store(std::uint8_t(text[0]), std::memory_order_release);
}

}  // namespace stillpump
