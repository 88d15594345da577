#include "scenes/FrameReader.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <QDeadlineTimer>

#include "platform/shell/Shell.h"
#include "scenes/FrameReaderReplies.h"

namespace episodra {

STILLPUMP *FR = nullptr;

namespace {
constexpr int kBlockBytes = kReplyBlockBytes;
// What Stillpump writes before the text of a command it declines.
constexpr std::uint8_t kDeclined = 0x15;
// Polls for a reply between two looks whether Stillpump still serves.
constexpr int kPollsPerCheck = 20;
// The start-up's search for Stillpump's mutex.
constexpr int kSearchPasses = 10;
constexpr int kSearchPassMilliseconds = 500;

HANDLE openMutex(const UnicodeString &share) { return OpenMutex(MUTEX_ALL_ACCESS, false, "STILLPUMP_" + share); }

std::uint8_t *mapBlock(HANDLE mapping, std::int64_t bytes) {
    // A size of 0 would map the whole block: a view is only ever made of a size asked for.
    if (!mapping || bytes <= 0)
        return nullptr;
    return static_cast<std::uint8_t *>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, std::size_t(bytes)));
}

}  // namespace

STILLPUMP::STILLPUMP() : Buffer(std::size_t(BufferSize)) {}

// Stillpump is not told to end: it serves whichever client of the program comes next.
STILLPUMP::~STILLPUMP() { release(); }

void STILLPUMP::release() {
    for (auto *view : {CommandView, ResultView, DataView})
        if (view)
            UnmapViewOfFile(view);
    for (HANDLE handle : {hCommand, hResult, hData})
        if (handle)
            CloseHandle(handle);
    CommandView = ResultView = DataView = nullptr;
    hCommand = hResult = hData = nullptr;
}

void STILLPUMP::SetShareName(const UnicodeString &name) { ShareName = name; }
void STILLPUMP::SetEXE(const UnicodeString &path) { ExePath = path; }

void STILLPUMP::Run() {
    const qint64 server = StartChildProgram(ExePath, {ShareName});
    // Ten passes of three looks, half a second apart, bound the search: a Stillpump that runs
    // but never serves the name leaves the client unconnected, and the program starts all the
    // same. The looks come more often than the passes, so that a Stillpump that is up at once
    // is found at once. One that ends first has found the name served by another, or could not
    // serve it: the last look tells which.
    const QDeadlineTimer search(kSearchPasses * kSearchPassMilliseconds);
    while (!Check() && server && !ChildProgramEnded(server) && !search.hasExpired())
        Sleep(10);
    Check();
    Position = 0;
    hCommand = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, "STILLPUMP_COMMAND_NAME_" + ShareName);
    hResult = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, "STILLPUMP_RESULT_NAME_" + ShareName);
    hData = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, "STILLPUMP_DATA_NAME_" + ShareName);
    CommandView = mapBlock(hCommand, kBlockBytes);
    ResultView = mapBlock(hResult, kBlockBytes);
    DataView = mapBlock(hData, ViewSize);
}

bool STILLPUMP::Check() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (HANDLE mutex = openMutex(ShareName)) {
            CloseHandle(mutex);
            return true;
        }
    }
    return false;
}

bool STILLPUMP::Command(const UnicodeString &text) {
    LastCommand = text;
    const QByteArray bytes = text.toLocal8Bit();
    written_ = CommandView && bytes.size() + 1 <= kBlockBytes;
    if (written_)
        std::memcpy(CommandView, bytes.constData(), std::size_t(bytes.size()) + 1);
    return written_;
}

bool STILLPUMP::matchReply(const QByteArray &command) {
    const std::size_t length = std::size_t(command.size());
    if (length >= std::size_t(kBlockBytes))
        return false;
    std::uint8_t block[kBlockBytes];
    std::memcpy(block, ResultView, kBlockBytes);
    if (!EchoesCommand(block, command))
        return false;
    // Stillpump completes a reply before its first byte: read once more after seeing the echo,
    // so no byte of the answer is older than the echo.
    std::atomic_thread_fence(std::memory_order_acquire);
    std::memcpy(block, ResultView, kBlockBytes);
    if (!EchoesCommand(block, command))
        return false;
    ResultText = ReplyAnswer(block, length);
    return true;
}

bool STILLPUMP::Result() {
    if (!ResultView)
        return false;
    const QByteArray command = LastCommand.toLocal8Bit();
    for (int poll = 0; poll < 100; ++poll) {
        if (matchReply(command))
            return true;
        Sleep(1);
    }
    return false;
}

bool STILLPUMP::declined(const QByteArray &command) const {
    const std::size_t length = std::min(std::size_t(command.size()), std::size_t(kBlockBytes - 2));
    const auto declines = [&](const std::uint8_t *block) {
        return block[0] == kDeclined && std::memcmp(block + 1, command.constData(), length) == 0 &&
               (length < std::size_t(command.size()) || block[1 + length] == 0);
    };
    std::uint8_t block[kBlockBytes];
    std::memcpy(block, ResultView, kBlockBytes);
    if (!declines(block))
        return false;
    // Read again, as for a reply: the mark is written last.
    std::atomic_thread_fence(std::memory_order_acquire);
    std::memcpy(block, ResultView, kBlockBytes);
    return declines(block);
}

bool STILLPUMP::AwaitResult() {
    if (!ResultView || !written_)
        return false;
    const QByteArray command = LastCommand.toLocal8Bit();
    for (int poll = 1;; ++poll) {
        if (matchReply(command))
            return true;
        if (declined(command))
            return false;
        if (poll % kPollsPerCheck == 0 && !Check())
            return matchReply(command);  // a reply written just before the end still counts
        Sleep(1);
    }
}

bool STILLPUMP::TimeOut(int n) {
    Command("timeout " + QString::number(n));
    return Result();
}

void STILLPUMP::remapData() {
    if (DataView)
        UnmapViewOfFile(DataView);
    if (hData)
        CloseHandle(hData);
    DataView = nullptr;
    hData = nullptr;
    // Stillpump replaces the block under the same name; our old view and handle are let go
    // first so that the name can pass to the new block.
    Command("bufupdate");
    AwaitResult();  // without the reply the block below is the old one, or none: GetData tells
    hData = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, "STILLPUMP_DATA_NAME_" + ShareName);
    ViewSize = FrameBlockBytes(FramesPerRead, Width, Height);
    DataView = mapBlock(hData, ViewSize);
}

void STILLPUMP::SetFramesBuf(int n) {
    if (n < 1 || n > 20)
        return;
    FramesPerRead = n;
    Command("frames " + QString::number(n));
    AwaitResult();
    remapData();
}

void STILLPUMP::ResizeVideoBuf() {
    BufferSize = FrameBlockBytes(FramesPerRead, Width, Height);
    Buffer.assign(std::size_t(BufferSize), 0);
}

bool STILLPUMP::Open(const UnicodeString &path) {
    Command("open " + path);
    if (!AwaitResult())
        return false;
    Opened = true;
    // Missing or unreadable values leave their fields as they were.
    OpenedVideo video{Width, Height, FrameCount, FrameRate};
    ReadOpenAnswer(ResultText, video);
    Width = video.width;
    Height = video.height;
    FrameCount = video.frameCount;
    FrameRate = video.frameRate;
    remapData();
    return true;
}

bool STILLPUMP::Close() {
    Command("close");
    Opened = false;
    return Result();
}

void STILLPUMP::Seek(std::int64_t frame) { Position = frame; }

bool STILLPUMP::Read() {
    Command("read " + QString::number(Position));
    if (!AwaitResult())
        return false;
    Position += FramesPerRead;
    return true;
}

bool STILLPUMP::ReadAsync() {
    Command("read " + QString::number(Position) + " " + QString::number(FramesPerRead));
    Position += FramesPerRead;
    return true;
}

bool STILLPUMP::GetData() {
    if (!DataView)
        return false;
    if (BufferSize != ViewSize) {
        UnmapViewOfFile(DataView);
        ViewSize = BufferSize;
        DataView = mapBlock(hData, ViewSize);
        if (!DataView)
            return false;
    }
    std::memcpy(Buffer.data(), DataView, std::size_t(ViewSize));
    return true;
}

void STILLPUMP::Exit() {
    Command("exit");
    release();
}

}  // namespace episodra
