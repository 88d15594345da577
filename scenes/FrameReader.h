#pragma once
// The client of Stillpump, the bundle's frame reader: it starts Stillpump, finds the blocks
// Stillpump makes under the share name, writes text commands into the command block, polls the
// result block for the reply that echoes the command, and copies decoded frames (rows of blue,
// green, red bytes, the top row first) out of the data block into Buffer.
//
// Everything is polled on the calling thread, with real sleeps; nothing here shows a message or
// throws. A reply counts only when the echoed command is followed by the line feed that
// Stillpump writes as its separator, or by the reply's end: a command is one line, so the reply
// to "read 160" is never taken for one to "read 16".
#include <cstdint>
#include <vector>

#include "platform/kernel/KernelObjects.h"
#include "platform/text/UnicodeString.h"

namespace episodra {

class STILLPUMP {
public:
    STILLPUMP();
    ~STILLPUMP();
    STILLPUMP(const STILLPUMP &) = delete;
    STILLPUMP &operator=(const STILLPUMP &) = delete;

    UnicodeString ShareName;
    UnicodeString ExePath;
    UnicodeString ResultText;
    UnicodeString LastCommand;
    std::int32_t FramesPerRead = 1;
    std::int32_t Width = 0, Height = 0;
    std::int32_t BufferSize = 10;
    std::int32_t ViewSize = 20;
    double FrameRate = 0;
    std::int64_t FrameCount = 0;
    std::int64_t Position = 0;
    bool Opened = false;
    std::vector<std::uint8_t> Buffer;
    HANDLE hCommand = nullptr, hResult = nullptr, hData = nullptr;
    std::uint8_t *CommandView = nullptr, *ResultView = nullptr, *DataView = nullptr;

    void SetShareName(const UnicodeString &name);
    void SetEXE(const UnicodeString &path);
    // Starts Stillpump, waits up to about 5 s for its mutex, then opens and maps the blocks.
    void Run();
    bool Check();
    bool Command(const UnicodeString &text);
    bool Result();
    bool TimeOut(int n);
    void SetFramesBuf(int n);
    void ResizeVideoBuf();
    bool Open(const UnicodeString &path);
    bool Close();
    void Seek(std::int64_t frame);
    bool Read();
    bool ReadAsync();
    bool GetData();
    void Exit();

private:
    bool matchReply(const QByteArray &command);
    void waitForReplyBounded();
    void remapData();
};

// The one client of the program, made at start-up and never deleted.
extern STILLPUMP *FR;

}  // namespace episodra
