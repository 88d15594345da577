// Feeds arbitrary bytes to Episodra's scene-type list (Episodra.txt) as the scene dialog reads
// it, and walks the outline as a user clicking through the dialog's three lists would: every
// type, every subtype of it, every third-level type of those. Names shown in a list are never
// empty, and the subtypes have lost their TABs.
#include <cstdlib>

#include "platform/text/TStringList.h"
#include "scenes/SceneTypeList.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString folder = fuzzing::InputFolder();
    fuzzing::WriteInputFile(QStringLiteral("Episodra.txt"), fuzzing::BytesOf(data, size));
    TStringList list;
    list.LoadFromFile(SceneTypeListPath(folder));
    const QStringList &lines = list.lines();
    const QStringList types = SceneTypes(lines);
    for (const UnicodeString &type : types) {
        if (type.isEmpty() || type.startsWith(u'\t') || !lines.contains(type)) std::abort();
        for (const UnicodeString &subtype : SceneSubtypes(lines, type)) {
            if (subtype.isEmpty() || subtype.contains(u'\t')) std::abort();
            for (const UnicodeString &third : SceneThirdLevelTypes(lines, subtype))
                if (third.isEmpty()) std::abort();
        }
    }
    return 0;
}
