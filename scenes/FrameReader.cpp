#include "scenes/FrameReader.h"

#include <QElapsedTimer>
#include <atomic>
#include <cstring>

#include "platform/shell/Shell.h"
#include "scenes/FrameReaderReplies.h"

namespace episodra {

STILLPUMP *FR = nullptr;

namespace {
constexpr int kBlockBytes = kReplyBlockBytes;
// How long the "frames" and "bufupdate" replies are waited for before going on without them.
constexpr int kShortWaitMs = 5000;

HANDLE openMutex(const UnicodeString &share) { return OpenMutex(MUTEX_ALL_ACCESS, false, "STILLPUMP_" + share); }

std::uint8_t *mapBlock(HANDLE mapping, std::int64_t bytes) {
    // A size of 0 would map the whole block: a view is only ever made of a size asked for.
    if (!mapping || bytes <= 0)
        return nullptr;
    return static_cast<std::uint8_t *>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, std::size_t(bytes)));
}

}  // namespace

STILLPUMP::STILLPUMP() : Buffer(std::size_t(BufferSize)) {}
STILLPUMP::~STILLPUMP() = default;

void STILLPUMP::SetShareName(const UnicodeString &name) { ShareName = name; }
void STILLPUMP::SetEXE(const UnicodeString &path) { ExePath = path; }

void STILLPUMP::Run() {
    StartChildProgram(ExePath, {ShareName});  // a failed start shows as a mutex that never comes
    bool found = false;
    for (int pass = 0; pass < 10 && !found; ++pass) {
        for (int attempt = 0; attempt < 3 && !found; ++attempt) {
            if (HANDLE mutex = openMutex(ShareName)) {
                CloseHandle(mutex);
                found = true;
            }
        }
        if (!found)
            Sleep(500);
    }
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
    if (!CommandView || bytes.size() + 1 > kBlockBytes)
        return false;
    std::memcpy(CommandView, bytes.constData(), std::size_t(bytes.size()) + 1);
    return true;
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

void STILLPUMP::waitForReplyBounded() {
    QElapsedTimer waited;
    waited.start();
    while (!Result() && waited.elapsed() < kShortWaitMs)
        Sleep(1);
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
    waitForReplyBounded();
    hData = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, "STILLPUMP_DATA_NAME_" + ShareName);
    ViewSize = FrameBlockBytes(FramesPerRead, Width, Height);
    DataView = mapBlock(hData, ViewSize);
}

void STILLPUMP::SetFramesBuf(int n) {
    if (n < 1 || n > 20)
        return;
    FramesPerRead = n;
    Command("frames " + QString::number(n));
    waitForReplyBounded();
    remapData();
}

void STILLPUMP::ResizeVideoBuf() {
    BufferSize = FrameBlockBytes(FramesPerRead, Width, Height);
    Buffer.assign(std::size_t(BufferSize), 0);
}

bool STILLPUMP::Open(const UnicodeString &path) {
    Command("open " + path);
    bool answered = false;
    for (int attempt = 0; attempt < 5 && !answered; ++attempt) {
        answered = Result();
        if (!answered)
            Sleep(500);
    }
    if (!answered)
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
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (Result()) {
            Position += FramesPerRead;
            return true;
        }
        Sleep(500);
    }
    return false;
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
    for (auto *view : {CommandView, ResultView, DataView})
        if (view)
            UnmapViewOfFile(view);
    for (HANDLE handle : {hCommand, hResult, hData})
        if (handle)
            CloseHandle(handle);
    CommandView = ResultView = DataView = nullptr;
    hCommand = hResult = hData = nullptr;
}

}  // namespace episodra
