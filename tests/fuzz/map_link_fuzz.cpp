// Feeds arbitrary text to the reader of the map links pasted into the scene dialog, cut at its
// first line break as the dialog cuts what the clipboard holds. Every coordinate it gives is a
// piece of the link itself: the reader only splits, it never makes text up.
#include <QRegularExpression>
#include <cstdlib>

#include "scenes/MapLink.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    UnicodeString link = fuzzing::TextOf(data, size);
    const qsizetype lineBreak = link.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineBreak >= 0) link.truncate(lineBreak);
    MapCoordinates point;
    if (!CoordinatesFromMapLink(link, point)) return 0;
    if (!link.contains(point.latitude) || !link.contains(point.longitude)) std::abort();
    return 0;
}
