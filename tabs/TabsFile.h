#pragma once
// The tabs file of an instance: the group tabs with the selected movie of each, the selected
// group and every movie record with its position, speed and volume.
//
//   line 0        N, the number of group lines
//   line 1        index of the selected group tab
//   lines 2..N+1  group name TAB selected-movie index, one per group tab in tab order
//   the rest      group TAB path TAB position TAB speed x 10 TAB volume, one per record
//
// A path whose bytes are not all UTF-8 is shown in its field as the desktop shows it (U+FFFD
// for each such byte) and kept exactly in a sixth field, the path with each such byte written
// %XX and each % as %25 (EscapedFileName). No other line has a sixth field, so the file stays
// UTF-8 text, a valid name is written as it always was, and a real U+FFFD in a name is never
// taken for a byte.
//
// Reading sorts the groups by the user's locale without regard to case (comparing whole lines),
// with the ungrouped group always first.
#include <QList>
#include <QStringList>

#include "platform/text/UnicodeString.h"
#include "tabs/MovieTable.h"

namespace flipdeck {

constexpr int kMaxGroupTabs = 1000;

struct TabsData {
    QStringList groups;  // tab order; group 0 is the ungrouped group
    QList<int> currents; // selected-movie index of each group
    int selected = 0;    // selected group tab
    QList<MovieRecord> records;
};

// "Flipdeck." + instance + ".tabs" in the folder, the instance made safe by SafeObjectName.
UnicodeString TabsFileName(const UnicodeString &folder, const UnicodeString &instance);

QStringList WriteTabsLines(const TabsData &data);

// A group name or movie path the file can hold: its lines end at CR and LF and its fields at
// TAB, so a name holding one would not read back. Such names are refused where they come in,
// with this message.
bool FitsTabsFile(const UnicodeString &text);
UnicodeString UnfitNameMessage(const UnicodeString &text);

// What a start says when the tabs file's name leads where it must not be read (OpenGuarded).
UnicodeString TabsFileRefusedMessage(const UnicodeString &file, const UnicodeString &why);

// Never fails. Malformed files are read by these rules:
// - a line 0 that is not a non-negative number, or announces more lines than the file holds:
//   the group lines are the lines from line 2 on that look like one (two fields, the second a
//   number), up to the first that does not, so that the movie lines stay movies;
// - more groups than tabs can hold (1000 with the ungrouped one): the groups that sort last
//   are left out (their movies stay in the table, unseen, and are written back).
TabsData ReadTabsLines(const QStringList &lines);

}  // namespace flipdeck
