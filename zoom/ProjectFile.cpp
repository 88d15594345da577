/*
 * Converts between the project file's lines and the points table plus the result globals.
 * ProjectLines writes eight heading lines, then one tab-separated line per table row. The readers
 * take what the shared reader parsed and put it into the globals and the table.
 */
#include "zoom/ProjectFile.h"

#include "platform/text/FloatText.h"
#include "platform/ui/TStringGrid.h"
#include "toolkit/files/PathTexts.h"
#include "zoom/rules/Effects.h"
#include "zoom/Globals.h"
#include "zoom/KeyPointTable.h"

namespace lensfold {

namespace {
const QString kTab = QStringLiteral("\t");
}  // namespace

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
    // Row 0 is the heading row, so data starts at 1. The code carries over: rows "нормальный", an
    // unknown name, then "ускоренный" are written with 2, 2 and 3.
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
    // The comparison is lowercased, so "a.LFQ" stays as it is while "a.txt" becomes "a.txt.lfq".
    if (get_extension(chosen).toLower() == ProjectExtension()) return chosen;
    return chosen + ProjectExtension();
}

void ReadProjectSettings(const TStringList &lines) {
    const ProjectSettings settings = ProjectSettingsOf(lines);
    NORMAL = settings.normal;
    RESULT_WIDTH = settings.width;
    RESULT_HEIGHT = settings.height;
}

void ReadProjectPoints(const TStringList &lines, TStringGrid &table) {
    ClearTable(table);
    const QList<ProjectPoint> points = ProjectPointsOf(lines);
    if (points.isEmpty()) return;
    // One row more than there are points, for the heading row; three points give four rows.
    table.SetRowCount(int(points.size()) + 1);
    for (int row = 1; row <= points.size(); ++row) {
        const ProjectPoint &p = points[row - 1];
        for (int c = ColTime; c <= ColY; ++c) table.SetCell(c, row, p.fields[c]);
        // An unknown code leaves the effect cell as it was.
        if (!p.effect.isEmpty()) table.SetCell(ColEffect, row, p.effect);
    }
}

}  // namespace lensfold
