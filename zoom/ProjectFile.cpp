#include "zoom/ProjectFile.h"

#include <QFileInfo>

#include "platform/text/FloatText.h"
#include "platform/ui/TStringGrid.h"
#include "toolkit/files/PathTexts.h"
#include "toolkit/text/TextFunctions.h"
#include "zoom/Effects.h"
#include "zoom/Globals.h"
#include "zoom/KeyPointTable.h"

namespace lensfold {

namespace {
constexpr int kHeadingLines = 8;
const QString kTab = QStringLiteral("\t");
}  // namespace

const UnicodeString &ProjectHeader() {
    static const UnicodeString header = QStringLiteral("Lensfold Project File (Version 1.0)");
    return header;
}

const UnicodeString &ProjectExtension() {
    static const UnicodeString ext = QStringLiteral(".lfq");
    return ext;
}

TStringList ProjectLines(const TStringGrid &table) {
    TStringList lines;
    lines.Add(ProjectHeader());
    lines.Add(SourceFile);
    lines.Add(ResultFile);
    lines.Add(FFMPEG);
    lines.Add(FOUR_CC);
    lines.Add(FloatToStr(NORMAL));
    lines.Add(QString::number(RESULT_WIDTH));
    lines.Add(QString::number(RESULT_HEIGHT));
    UnicodeString code;
    for (int r = 1; r < table.RowCount(); ++r) {
        const UnicodeString known = EffectCode(table.Cell(ColEffect, r));
        if (!known.isEmpty()) code = known;
        QStringList fields;
        for (int c = ColTime; c <= ColY; ++c) fields << table.Cell(c, r);
        fields << code;
        lines.Add(fields.join(kTab));
    }
    return lines;
}

UnicodeString ProjectFileName(const UnicodeString &chosen) {
    if (get_extension(chosen).toLower() == ProjectExtension()) return chosen;
    return chosen + ProjectExtension();
}

ProjectProblem CheckProject(const TStringList &lines) {
    if (lines.Count() < kHeadingLines || lines[0] != ProjectHeader()) return ProjectProblem::BadFormat;
    if (!QFileInfo(lines[1]).isFile()) return ProjectProblem::VideoMissing;
    return ProjectProblem::None;
}

void ReadProjectSettings(const TStringList &lines) {
    NORMAL = StrToFloat(lines[5]);
    RESULT_WIDTH = StrToIntDef(lines[6], 1920);
    RESULT_HEIGHT = StrToIntDef(lines[7], 1080);
}

void ReadProjectPoints(const TStringList &lines, TStringGrid &table) {
    ClearTable(table);
    if (lines.Count() <= kHeadingLines) return;
    table.SetRowCount(lines.Count() - kHeadingLines + 1);
    for (int i = kHeadingLines; i < lines.Count(); ++i) {
        const int row = i - kHeadingLines + 1;
        for (int c = ColTime; c <= ColY; ++c) table.SetCell(c, row, getFieldFromString(c, lines[i], kTab));
        const UnicodeString name = EffectFromCode(getFieldFromString(5, lines[i], kTab));
        if (!name.isEmpty()) table.SetCell(ColEffect, row, name);
    }
}

}  // namespace lensfold
