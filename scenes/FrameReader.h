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
//
// Start-up looks for Stillpump for about five seconds; a Stillpump not up by then leaves the
// client unconnected, and every export then fails to open its video. The waits that the GIF
// export depends on (Open, Read, SetFramesBuf) last as long as Stillpump works: a slow or
// loaded machine makes them longer, never a failure. They end when the reply comes, when
// Stillpump declines the command (it failed: the result block then holds the declined text
// behind a mark no echo starts with), or when Stillpump is gone.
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
    // Starts Stillpump, waits up to about five seconds for its mutex, then opens and maps the
    // blocks.
    void Run();
    bool Check();
    bool Command(const UnicodeString &text);
    // Up to 100 polls, 1 ms apart, for the reply to the last command.
    bool Result();
    // The reply to the last command, waited for while Stillpump works on it: false when it was
    // not written, when Stillpump declined it or when Stillpump is gone.
    bool AwaitResult();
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
    bool declined(const QByteArray &command) const;
    void remapData();
    void release();
    bool written_ = false;  // the last command is in the command block
};

// The program's client, made when the windows are made and kept until the program ends.
extern STILLPUMP *FR;

}  // namespace episodra
