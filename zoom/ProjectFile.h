#pragma once
// Lensfold's side of the project file (".lfq"): writing it from the globals and the points
// table, and reading a project into them. The file's lines are read by the reader that the
// renderer shares (zoom/rules/ProjectReader.h).
#include "platform/text/TStringList.h"
#include "platform/text/UnicodeString.h"
#include "zoom/rules/ProjectReader.h"

class TStringGrid;

namespace lensfold {

// The file's lines from the globals and the table. A row whose effect is none of the four
// names repeats the code of the row before it (an empty code before the first known one).
TStringList ProjectLines(const TStringGrid &table);

// The name a save uses: the chosen name, with ".lfq" appended unless it already ends so (in
// any case).
UnicodeString ProjectFileName(const UnicodeString &chosen);

// NORMAL from line 6 (throws EConvertError when it is no number in the user's locale), the
// result size from lines 7 and 8 (1920 x 1080 for texts that are no whole numbers).
void ReadProjectSettings(const TStringList &lines);
// The key points from line 9 on, in file order. An unknown effect code leaves the effect empty.
void ReadProjectPoints(const TStringList &lines, TStringGrid &table);

}  // namespace lensfold
