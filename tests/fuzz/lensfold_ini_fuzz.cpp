// Feeds arbitrary bytes to Lensfold as its ini file (Lensfold.ini), read as the program reads it
// at start, then writes the settings back as the program does on closing: whatever the file
// held around them, it must read back to what was written.
#include <cmath>
#include <cstdlib>

#include "platform/text/Exceptions.h"
#include "platform/text/IniFile.h"
#include "tests/fuzz/fuzz_input.h"
#include "zoom/SettingsFiles.h"

using namespace lensfold;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString folder = fuzzing::InputFolder();
    const QByteArray bytes = fuzzing::BytesOf(data, size);
    fuzzing::WriteInputFile(QStringLiteral("Lensfold.ini"), bytes);
    const IniSettings read = ReadIniSettings(folder);

    // A value written in the user's locale is read back; a path with a line break in it cannot
    // be one line of the file and is not written by the settings dialog either.
    const double normal = std::isfinite(read.normal) ? read.normal : 2.0;
    const UnicodeString ffmpeg = read.ffmpeg.contains(u'\n') || read.ffmpeg.contains(u'\r') ? QString() : read.ffmpeg;
    try {
        TIniFile ini(IniFilePath(folder));
        ini.WriteFloat(QStringLiteral("EFFECT"), QStringLiteral("NORMAL"), normal);
        ini.WriteString(QStringLiteral("PATH"), QStringLiteral("FFMPEG"), ffmpeg);
    } catch (const EFCreateError &) {
        std::abort();
    }
    const IniSettings again = ReadIniSettings(folder);
    if (again.normal != normal && !(std::isnan(again.normal) && std::isnan(normal))) {
        // The locale's general form keeps 15 significant digits.
        if (std::fabs(again.normal - normal) > 1e-12 * std::fabs(normal)) std::abort();
    }
    // A key that holds the value already keeps its line; a line written anew reads without the
    // spaces around the value and without a pair of quotes that encloses it.
    UnicodeString rewritten = ffmpeg.trimmed();
    if (rewritten.size() >= 2 && (rewritten.front() == u'"' || rewritten.front() == u'\'') &&
        rewritten.back() == rewritten.front())
        rewritten = rewritten.mid(1, rewritten.size() - 2);
    if (again.ffmpeg != ffmpeg && again.ffmpeg != rewritten) std::abort();
    return 0;
}
