/*
 * Reads the scene-type outline from lines already loaded: each lower level is found by scanning on
 * from the first line matching its parent while lines keep the deeper TAB prefix.
 */
#include "scenes/SceneTypeList.h"

#include "toolkit/text/TextFunctions.h"

namespace {

const QChar kTab = u'\t';

bool beginsWithTab(const UnicodeString &line) { return !line.isEmpty() && line[0] == kTab; }

bool beginsWithTwoTabs(const UnicodeString &line) {
    return line.size() >= 2 && line[0] == kTab && line[1] == kTab;
}

}  // namespace

UnicodeString SceneTypeListPath(const UnicodeString &programDirectory) {
    return programDirectory + QStringLiteral("/Episodra.txt");
}

QStringList SceneTypes(const QStringList &lines) {
    QStringList types;
    for (const UnicodeString &line : lines)
        if (!line.isEmpty() && !beginsWithTab(line)) types.append(line);
    return types;
}

QStringList SceneSubtypes(const QStringList &lines, const UnicodeString &type) {
    QStringList subtypes;
    const qsizetype at = lines.indexOf(type);
    if (at < 0) return subtypes;
    // Example: after "Action", the lines "\tChase", "\t\tCar", "\tFight", "" give Chase and Fight;
    // the two-TAB line is skipped and the empty line stops the scan.
    for (qsizetype i = at + 1; i < lines.size() && beginsWithTab(lines[i]); ++i) {
        if (lines[i].size() >= 2 && lines[i][1] == kTab) continue;
        UnicodeString name = lines[i];
        // Removes every TAB, inner ones too.
        name.remove(kTab);
        if (!name.isEmpty()) subtypes.append(name);
    }
    return subtypes;
}

QStringList SceneThirdLevelTypes(const QStringList &lines, const UnicodeString &subtype) {
    QStringList third;
    const qsizetype at = lines.indexOf(UnicodeString(kTab) + subtype);
    if (at < 0) return third;
    for (qsizetype i = at + 1; i < lines.size() && beginsWithTwoTabs(lines[i]); ++i) {
        // A line of three TABs and then X keeps one TAB before the X.
        const UnicodeString name = str_replace(QStringLiteral("\t\t"), QString(), lines[i]);
        if (!name.isEmpty()) third.append(name);
    }
    return third;
}
