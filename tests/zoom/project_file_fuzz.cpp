// Feeds arbitrary bytes to the project reader as a project file: the reader must fill the table
// or throw its conversion error, and the tick's segment search and interpolation over whatever
// rows it read (unsorted, repeated, equal or absurd frames) must never divide by zero.
#include <QApplication>
#include <cmath>
#include <cstdlib>

#include "platform/text/Exceptions.h"
#include "platform/text/TStringList.h"
#include "platform/ui/TStringGrid.h"
#include "zoom/Globals.h"
#include "zoom/Interpolation.h"
#include "zoom/KeyPointTable.h"
#include "zoom/ProjectFile.h"

using namespace lensfold;

// The font cache the widgets bring in keeps its allocations for the life of the process.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static TStringGrid table;
    table.SetColCount(KeyPointColumns);
    TStringList lines;
    lines.SetText(QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    // The video check looks at the disk; past it the reader takes the lines as they are.
    if (CheckProject(lines) == ProjectProblem::BadFormat) return 0;
    try {
        ReadProjectSettings(lines);
    } catch (const EConvertError &) {
        return 0;
    }
    ReadProjectPoints(lines, table);
    if (!std::isfinite(NORMAL) || std::fabs(NORMAL) > 1e6) NORMAL = 2;  // the window in frames is 32-bit
    fps = 25;
    for (int row = 1; row < table.RowCount(); ++row) {
        table.SetRow(row);
        for (std::int64_t frame : {std::int64_t(0), std::int64_t(CellNumber(table, ColFrame, row)),
                                   std::int64_t(CellNumber(table, ColFrame, row)) + 1, std::int64_t(1) << 31}) {
            CurFrame = frame;
            const int follow = ApplyKeyPoints(table);
            if (follow < 0 || follow >= table.RowCount()) std::abort();
        }
    }
    return 0;
}
