#include "zoom/rules/ProjectReader.h"

#include <QFileInfo>

#include "platform/text/FloatText.h"
#include "toolkit/text/TextFunctions.h"
#include "zoom/rules/Effects.h"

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

ProjectProblem CheckProject(const TStringList &lines) {
    // Too few lines or a wrong first line is a format error before the video is looked at. The
    // video check then needs an existing regular file; a folder does not pass.
    if (lines.Count() < kHeadingLines || lines[0] != ProjectHeader()) return ProjectProblem::BadFormat;
    if (!QFileInfo(lines[1]).isFile()) return ProjectProblem::VideoMissing;
    return ProjectProblem::None;
}

ProjectSettings ProjectSettingsOf(const TStringList &lines) {
    ProjectSettings s;
    s.source = lines[1];
    s.result = lines[2];
    s.ffmpeg = lines[3];
    s.fourcc = lines[4];
    s.normal = StrToFloat(lines[5]);
    s.width = StrToIntDef(lines[6], 1920);
    s.height = StrToIntDef(lines[7], 1080);
    return s;
}

QList<ProjectPoint> ProjectPointsOf(const TStringList &lines) {
    QList<ProjectPoint> points;
    for (int i = kHeadingLines; i < lines.Count(); ++i) {
        ProjectPoint p;
        for (int f = 0; f < 5; ++f) p.fields[f] = getFieldFromString(f, lines[i], kTab);
        // Any code other than 0 to 3 gives an empty effect.
        p.effect = EffectFromCode(getFieldFromString(5, lines[i], kTab));
        points.append(p);
    }
    return points;
}

ProjectRows::ProjectRows(QList<ProjectPoint> points) : points_(std::move(points)) {
    if (points_.isEmpty()) points_.append(ProjectPoint{});  // the empty table's blank row 1
    for (const ProjectPoint &p : points_) {
        std::array<std::int32_t, 5> n{};
        // Field 0, the time, stays 0, since only fields 1 to 4 are parsed; text that is no whole
        // number counts as 0.
        for (int f = 1; f < 5; ++f) n[f] = StrToIntDef(p.fields[f], 0);
        numbers_.append(n);
    }
}

// Row 0 is the heading, so table rows are shifted down by one, and row 0 never counts as empty.
bool ProjectRows::TimeEmpty(int row) const { return row > 0 && points_[row - 1].fields[0].isEmpty(); }

UnicodeString ProjectRows::Effect(int row) const { return row > 0 ? points_[row - 1].effect : UnicodeString(); }

// For example, number(3, 2) reads field 2 of the third point, and any field of row 0 gives 0.
std::int32_t ProjectRows::number(int row, int field) const { return row > 0 ? numbers_[row - 1][field] : 0; }

}  // namespace lensfold
