// A parent for Stillpump that a test can kill: starts it the way Episodra does and waits.
#include <QCoreApplication>
#include <QThread>

#include "platform/shell/Shell.h"

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3 || !StartChildProgram(QString::fromLocal8Bit(argv[1]), {QString::fromLocal8Bit(argv[2])}))
        return 1;
    for (;;)
        QThread::sleep(1);
}
