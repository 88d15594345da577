/*
 * Turns the tabs data into the lines of the tabs file and back. Writing puts the group count, the
 * selected tab, one line per group and one per movie record, in the layout the header gives.
 * Reading never fails: it settles the number of group lines, sorts them, puts the ungrouped group
 * first, and follows the saved selection to its new place by name. Each record's path is restored
 * from its escaped sixth field when it has one.
 */
#include "tabs/TabsFile.h"

#include <QCollator>
#include <algorithm>

#include "platform/files/FileNames.h"
#include "platform/kernel/ObjectNames.h"
#include "platform/text/FloatText.h"
#include "tabs/CommandLine.h"
#include "toolkit/text/TextFunctions.h"

namespace flipdeck {

namespace {
const UnicodeString kTab = QStringLiteral("\t");

UnicodeString field(int n, const UnicodeString &line) { return getFieldFromString(n, line, kTab); }

// A movie line has four TABs, so only a line of two fields whose second reads as a number can
// pass.
bool looksLikeGroupLine(const UnicodeString &line) {
    int unused = 0;
    return line.count(u'\t') == 1 && TryStrToInt(field(1, line), unused);
}

int groupLineCount(const QStringList &lines) {
    // The first two lines are the count and the selection, so at most size − 2 lines can be group
    // lines.
    const int available = std::max(0, static_cast<int>(lines.size()) - 2);
    int n = -1;
    if (!lines.isEmpty() && TryStrToInt(lines[0].trimmed(), n) && n >= 0 && n <= available) return n;
    // The count is unusable: the group lines are those that look like one, so that the movie
    // lines after them stay movies.
    n = 0;
    while (n < available && looksLikeGroupLine(lines[2 + n])) ++n;
    return n;
}
}  // namespace

UnicodeString TabsFileName(const UnicodeString &folder, const UnicodeString &instance) {
    return folder + QStringLiteral("/Flipdeck.") + SafeObjectName(instance) + QStringLiteral(".tabs");
}

bool FitsTabsFile(const UnicodeString &text) {
    return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(u'\t');
}

UnicodeString UnfitNameMessage(const UnicodeString &text) {
    UnicodeString shown = ShownFileName(text);
    // The breaking characters are shown as \r, \n and \t so the user sees where the name would
    // split.
    shown.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n")).replace(u'\t', QStringLiteral("\\t"));
    return QStringLiteral("Имя с переводом строки или табуляцией не может быть сохранено: ") + shown;
}

UnicodeString TabsFileRefusedMessage(const UnicodeString &file, const UnicodeString &why) {
    return QStringLiteral("Файл вкладок не прочитан (") + why + QStringLiteral("), вкладки начаты заново: ") +
           ShownFileName(file);
}

QStringList WriteTabsLines(const TabsData &data) {
    QStringList lines;
    lines << QString::number(data.groups.size()) << QString::number(data.selected);
    for (int i = 0; i < data.groups.size(); ++i)
        lines << data.groups[i] + kTab + QString::number(i < data.currents.size() ? data.currents[i] : 0);
    for (const MovieRecord &r : data.records) {
        // Record slots 0, 1, 5, 6 and 7 become the five fields in that order; ReadTabsLines fills
        // the same slots back.
        QStringList fields{r[0], r[1], r[5], r[6], r[7]};
        if (HasForeignBytes(r[1])) {
            fields[1] = ShownFileName(r[1]);
            fields << EscapedFileName(r[1]);
        }
        lines << fields.join(kTab);
    }
    return lines;
}

TabsData ReadTabsLines(const QStringList &lines) {
    TabsData data;
    const int n = groupLineCount(lines);
    int saved = -1;
    // A missing or unreadable selection counts as −1, which the clamp below turns into the first
    // group line.
    if (lines.size() > 1 && !TryStrToInt(lines[1].trimmed(), saved)) saved = -1;
    // With n = 3, a saved 7 becomes 2; with no group lines, sel is −1 and no name is selected.
    const int sel = std::min(std::max(saved, 0), n - 1);
    // The name is taken before sorting, so the selection follows its group to its sorted place.
    const UnicodeString selectedName = sel >= 0 ? field(0, lines[2 + sel]) : UnicodeString();

    QStringList sorted = lines.mid(2, n);
    QCollator collator(UserLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A stable sort keeps identical lines in file order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });

    data.groups << kUngroupedName;
    data.currents << 0;
    int selectedTab = -1;
    for (const UnicodeString &line : sorted) {
        const UnicodeString name = field(0, line);
        const int index = StrToIntDef(field(1, line), 0);
        // The ungrouped group stays tab 0 wherever its line sorts; its line only sets its current
        // movie.
        if (name == kUngroupedName) {
            data.currents[0] = index;
            continue;
        }
        // The ungrouped group counts toward the cap, so a selected group dropped here falls back
        // to tab 0.
        if (data.groups.size() >= kMaxGroupTabs) continue;
        data.groups << name;
        data.currents << index;
        // If names repeat, the last match is selected.
        if (name == selectedName) selectedTab = static_cast<int>(data.groups.size()) - 1;
    }
    data.selected = selectedTab < 0 ? 0 : selectedTab;

    for (int i = 2 + n; i < lines.size(); ++i) {
        const UnicodeString &line = lines[i];
        MovieRecord r;
        r[0] = field(0, line);
        r[1] = field(1, line);
        r[5] = field(2, line);
        r[6] = field(3, line);
        r[7] = field(4, line);
        // An escaped field that does not unescape leaves the shown path from field 1.
        if (const UnicodeString kept = field(5, line); !kept.isEmpty())
            if (const std::optional<UnicodeString> path = UnescapedFileName(kept)) r[1] = *path;
        data.records << r;
    }
    return data;
}

}  // namespace flipdeck
