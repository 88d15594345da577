/*
 * Reads the two settings files from a given folder. ReadIniSettings starts from the struct's
 * defaults and overwrites them from the ini's EFFECT/NORMAL and PATH/FFMPEG keys.
 * ReadFfmpegPathFile returns the first line of ffmpeg.path. Neither function reads anything when
 * its file is absent.
 */
#include "zoom/SettingsFiles.h"

#include <QFileInfo>

#include "platform/text/Exceptions.h"
#include "platform/text/IniFile.h"
#include "platform/text/TStringList.h"
#include "platform/text/TextFile.h"

namespace lensfold {

UnicodeString IniFilePath(const UnicodeString &folder) { return folder + QStringLiteral("/Lensfold.ini"); }
UnicodeString FfmpegPathFilePath(const UnicodeString &folder) { return folder + QStringLiteral("/ffmpeg.path"); }

IniSettings ReadIniSettings(const UnicodeString &folder) {
    IniSettings settings;
    const UnicodeString path = IniFilePath(folder);
    if (!QFileInfo::exists(path)) return settings;
    const TIniFile ini(path);
    // Passing settings.normal as the fallback keeps 2.0 when the key is missing.
    settings.normal = ini.ReadFloat(QStringLiteral("EFFECT"), QStringLiteral("NORMAL"), settings.normal);
    settings.ffmpeg = ini.ReadString(QStringLiteral("PATH"), QStringLiteral("FFMPEG"), QString());
    return settings;
}

std::optional<UnicodeString> ReadFfmpegPathFile(const UnicodeString &folder) {
    const UnicodeString path = FfmpegPathFilePath(folder);
    if (!QFileInfo::exists(path)) return std::nullopt;
    try {
        // An empty file splits into no lines and so gives nothing; only EFOpenError is caught
        // below.
        const QStringList lines = SplitTextLines(ReadUtf8TextFile(path));
        if (!lines.isEmpty()) return lines.first();
    } catch (const EFOpenError &) {
        // An unreadable file is as good as none.
    }
    return std::nullopt;
}

}  // namespace lensfold
