#pragma once
// The project file (".lfq"): UTF-8 with a byte-order mark and CR LF line ends. Line 1 the
// header, 2 the source video, 3 the result video, 4 the FFmpeg path, 5 the FOURCC, 6 the
// transition time (user's locale), 7 and 8 the result size, then one line per key point:
// time, frame, size, X, Y and the effect code, joined by TABs.
#include "platform/text/TStringList.h"
#include "platform/text/UnicodeString.h"

class TStringGrid;

namespace lensfold {

const UnicodeString &ProjectHeader();
const UnicodeString &ProjectExtension();  // ".lfq"

// The file's lines from the globals and the table. A row whose effect is none of the four
// names repeats the code of the row before it (an empty code before the first known one).
TStringList ProjectLines(const TStringGrid &table);

// The name a save uses: the chosen name, with ".lfq" appended unless it already ends so (in
// any case).
UnicodeString ProjectFileName(const UnicodeString &chosen);

enum class ProjectProblem { None, BadFormat, VideoMissing };
// A file is taken when it has the eight heading lines, the exact header and an existing video.
ProjectProblem CheckProject(const TStringList &lines);
// NORMAL from line 6 (throws EConvertError when it is no number in the user's locale), the
// result size from lines 7 and 8 (1920 x 1080 for texts that are no whole numbers).
void ReadProjectSettings(const TStringList &lines);
// The key points from line 9 on, in file order. An unknown effect code leaves the effect empty.
void ReadProjectPoints(const TStringList &lines, TStringGrid &table);

}  // namespace lensfold
