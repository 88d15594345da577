// Feeds arbitrary bytes to Lensfold as its ffmpeg.path, read as the program reads it at start:
// the path is the file's first line, never a line break in it, and a file that starts with a
// path gives it.
#include <cstdlib>

#include "tests/fuzz/fuzz_input.h"
#include "zoom/SettingsFiles.h"

using namespace lensfold;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = fuzzing::BytesOf(data, size);
    fuzzing::WriteInputFile(QStringLiteral("ffmpeg.path"), bytes);
    const std::optional<UnicodeString> path = ReadFfmpegPathFile(fuzzing::InputFolder());
    const QByteArray withoutMark = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    if (!path) {
        if (!withoutMark.isEmpty() && withoutMark[0] > ' ' && withoutMark[0] < 0x7f) std::abort();
        return 0;
    }
    if (path->contains(u'\n') || path->contains(u'\r')) std::abort();
    if (!QString::fromUtf8(withoutMark).startsWith(*path)) std::abort();
    return 0;
}
