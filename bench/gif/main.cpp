// GIF benchmark, in the same run beside ffmpeg's command line where there is a peer:
//   gif            the encoding of a 10-frame scene beside ffmpeg's palettegen + paletteuse,
//                  then the whole GIF + SQLite export of a 100-scene table, timed
//   gif encoding   only the first
#include <QApplication>
#include <clocale>
#include <cstring>

#include "bench/gif/EncodingBench.h"
#include "bench/gif/ExportBench.h"
#include "bench/gif/Film.h"

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    bench::CompareEncoding(bench::Film(12));
    if (argc > 1 && std::strcmp(argv[1], "encoding") == 0) return 0;
    bench::TimeSceneExport(bench::Film(500), 100);
    return 0;
}
