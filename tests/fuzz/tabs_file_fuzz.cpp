// Feeds arbitrary bytes to Flipdeck's tabs file reader as the window reads it (the file through
// the string list, then the lines). Whatever the file holds, the reader must give group tabs
// that the window can show (the ungrouped group first, no more tabs than it keeps selected
// movies for, a selected tab among them), and what it writes back must read as it wrote it.
#include <cstdlib>

#include "platform/text/TStringList.h"
#include "tabs/CommandLine.h"
#include "tabs/Globals.h"
#include "tabs/TabsFile.h"
#include "tests/fuzz/fuzz_input.h"

using namespace flipdeck;

namespace {

void checkShowable(const TabsData &data) {
    if (data.groups.isEmpty() || data.groups.first() != kUngroupedName) std::abort();
    if (data.groups.size() > kMaxGroupTabs || data.groups.size() > qsizetype(CURRENTS.size())) std::abort();
    if (data.currents.size() != data.groups.size()) std::abort();
    if (data.selected < 0 || data.selected >= data.groups.size()) std::abort();
}

bool same(const TabsData &a, const TabsData &b) {
    return a.groups == b.groups && a.currents == b.currents && a.selected == b.selected && a.records == b.records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    TStringList file;
    file.LoadFromFile(fuzzing::WriteInputFile(QStringLiteral("Flipdeck.default.tabs"), fuzzing::BytesOf(data, size)));
    const TabsData read = ReadTabsLines(file.lines());
    checkShowable(read);
    // A file the program wrote itself is read back to the same tabs and movies; the first
    // write may still tidy what the user's file held (numbers, surplus fields).
    const TabsData once = ReadTabsLines(WriteTabsLines(read));
    checkShowable(once);
    const TabsData twice = ReadTabsLines(WriteTabsLines(once));
    if (!same(once, twice)) std::abort();
    return 0;
}
