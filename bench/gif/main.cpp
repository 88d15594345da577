// GIF benchmark: our encoding of a scene beside ffmpeg's, in the same run.
//   gif            the encoding comparison on the generated 1080p film
#include <QCoreApplication>
#include <clocale>

#include "bench/gif/EncodingBench.h"
#include "bench/gif/Film.h"

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    bench::CompareEncoding(bench::Film(12));
    return 0;
}
