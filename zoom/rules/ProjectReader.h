#pragma once
// Reading the project file (".lfq"), shared by Lensfold and the renderer Lensbake. Line 1 the
// header, 2 the source video, 3 the result video, 4 the FFmpeg path, 5 the FOURCC, 6 the
// transition time (user's locale), 7 and 8 the result size, then one line per key point:
// time, frame, size, X, Y and the effect code, joined by TABs.
#include <QList>
#include <array>

#include "platform/text/TStringList.h"
#include "platform/text/UnicodeString.h"
#include "zoom/rules/ZoomRule.h"

namespace lensfold {

const UnicodeString &ProjectHeader();
const UnicodeString &ProjectExtension();  // ".lfq"

enum class ProjectProblem { None, BadFormat, VideoMissing };
// A file is taken when it has the eight heading lines, the exact header and an existing video.
ProjectProblem CheckProject(const TStringList &lines);

// Lines 2 to 8 of a project that CheckProject took.
struct ProjectSettings {
    UnicodeString source, result, ffmpeg, fourcc;
    double normal = 2.0;
    std::int32_t width = 1920, height = 1080;
};
// Throws EConvertError when line 6 is no number in the user's locale; the sizes are
// 1920 x 1080 for texts that are no whole numbers.
ProjectSettings ProjectSettingsOf(const TStringList &lines);

// One key-point line: the texts of fields 0 to 4 and the effect name of its code (empty for an
// unknown code).
struct ProjectPoint {
    UnicodeString fields[5];
    UnicodeString effect;
};
// The key points from line 9 on, in file order.
QList<ProjectPoint> ProjectPointsOf(const TStringList &lines);

// The key points as the zoom rule reads a points table filled from them: the title row first,
// and the empty table (two rows, row 1 blank) for a file without key-point lines.
class ProjectRows : public KeyPointRows {
public:
    explicit ProjectRows(QList<ProjectPoint> points);
    int RowCount() const override { return int(points_.size()) + 1; }
    bool TimeEmpty(int row) const override;
    std::int32_t Frame(int row) const override { return number(row, 1); }
    std::int32_t Size(int row) const override { return number(row, 2); }
    std::int32_t X(int row) const override { return number(row, 3); }
    std::int32_t Y(int row) const override { return number(row, 4); }
    UnicodeString Effect(int row) const override;

private:
    std::int32_t number(int row, int field) const;
    QList<ProjectPoint> points_;
    QList<std::array<std::int32_t, 5>> numbers_;  // read once: the renderer asks every frame
};

}  // namespace lensfold
