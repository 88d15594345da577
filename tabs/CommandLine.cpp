#include "tabs/CommandLine.h"

#include "platform/files/FileNames.h"
#include "tabs/TabsFile.h"

namespace flipdeck {

const UnicodeString kUngroupedName = QStringLiteral("Без разделения");

StartRequest ParseCommandLine(const QStringList &arguments) {
    StartRequest r;
    const auto arg = [&](int i) { return arguments.at(i - 1); };
    const int n = static_cast<int>(arguments.size());
    // Only the movie is a file name, kept as its bytes; the instance and the group are names
    // shown to people, read as the rest of the desktop reads them.
    r.instance = (n == 0 || arg(1) == u"-") ? QStringLiteral("default") : ShownFileName(arg(1));
    if (n >= 2) {
        r.hasGroup = true;
        r.group = arg(2) == u"-" ? kUngroupedName : ShownFileName(arg(2));
    }
    if (n >= 3) {
        r.hasMovie = true;
        r.movie = arg(3);
        if (n >= 4) r.speed = arg(4);
        if (n >= 5) r.volume = arg(5);
        if (n >= 6) r.position = arg(6);
    }
    return r;
}

QStringList WithAbsoluteMovie(QStringList arguments) {
    if (arguments.size() >= 3 && !arguments[2].isEmpty()) arguments[2] = CleanFileName(AbsoluteFileName(arguments[2]));
    return arguments;
}

std::optional<UnicodeString> UnfitArgument(const QStringList &arguments) {
    for (int i = 1; i < arguments.size(); ++i)
        if (!FitsTabsFile(arguments[i])) return arguments[i];
    return std::nullopt;
}

}  // namespace flipdeck
