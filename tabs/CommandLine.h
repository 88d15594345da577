#pragma once
// What a start of the program asks for on its command line.
#include <QStringList>
#include <optional>

#include "platform/text/UnicodeString.h"

namespace flipdeck {

extern const UnicodeString kUngroupedName;  // "Без разделения", group tab 0

struct StartRequest {
    UnicodeString instance;  // "default" when absent or "-"
    bool hasGroup = false;   // a second argument was given
    UnicodeString group;     // "-" already turned into the ungrouped name
    bool hasMovie = false;   // a third argument was given
    UnicodeString movie;
    UnicodeString speed = QStringLiteral("10");  // speed x 10, as given
    UnicodeString volume = QStringLiteral("50");
    UnicodeString position = QStringLiteral("0");
};

// The arguments after the program's own name.
StartRequest ParseCommandLine(const QStringList &arguments);

// The arguments with the movie path (argument 3) made absolute in the current folder and clean
// (no "." or ".." parts): the running copy that takes it, and the tabs file that keeps it, are
// elsewhere, and one film has one name there.
QStringList WithAbsoluteMovie(QStringList arguments);

// The first of the arguments from the second on (all of them go to the tabs file or into a
// hand-over, whose fields end at a TAB) that holds a TAB, CR or LF; nothing when none does.
std::optional<UnicodeString> UnfitArgument(const QStringList &arguments);

}  // namespace flipdeck
