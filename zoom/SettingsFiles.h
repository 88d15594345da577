#pragma once
// Lensfold's settings files in its program folder: "Lensfold.ini" with the transition time and
// the path of the ffmpeg program, and "ffmpeg.path", whose first line names that program over
// what the ini file says.
#include <optional>

#include "platform/text/UnicodeString.h"

namespace lensfold {

UnicodeString IniFilePath(const UnicodeString &folder);
UnicodeString FfmpegPathFilePath(const UnicodeString &folder);

struct IniSettings {
    double normal = 2.0;   // NORMAL, the transition time in seconds
    UnicodeString ffmpeg;  // FFMPEG
};
// The folder's ini file; a missing file, key or unreadable number gives the default.
IniSettings ReadIniSettings(const UnicodeString &folder);

// The first line of the folder's ffmpeg.path; nothing when the file is missing, unreadable or
// holds no line.
std::optional<UnicodeString> ReadFfmpegPathFile(const UnicodeString &folder);

}  // namespace lensfold
