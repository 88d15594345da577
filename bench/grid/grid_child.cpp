#include "grid_child.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "grid/Globals.h"
#include "grid/MainWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/Styles.h"

namespace bench {

namespace {
double cellSeconds(int i) {
    LONGLONG p = 0;
    if (tessaly::g_pSeek[i]) tessaly::g_pSeek[i]->GetCurrentPosition(&p);
    return p / 1e7;
}
}  // namespace

int RunGridChild(int argc, char **argv, int n, const QString &file, double seconds) {
    TApplication app(argc, argv);
    TStyleManager::TrySetStyle(QStringLiteral("Cyan Dusk"));
    app.SetTitle(QStringLiteral("Tessaly"));
    tessaly::TForm1 form;
    form.resize(qEnvironmentVariableIntValue("GRID_WIDTH") > 0 ? qEnvironmentVariableIntValue("GRID_WIDTH") : 1600,
                qEnvironmentVariableIntValue("GRID_HEIGHT") > 0 ? qEnvironmentVariableIntValue("GRID_HEIGHT") : 1000);
    form.show();
    QAction *sizes[] = {form.N2x21, form.N3x31, form.N4x41, form.N5x51, form.N6x61};
    sizes[n - 2]->trigger();
    form.SetActivePage(1);
    QCoreApplication::processEvents();
    tessaly::PlayFile = file;
    form.Open2Click();
    if (!tessaly::OPENED) {
        std::printf("failed\n");
        return 1;
    }
    std::printf("ready %d %d\n", form.Panel1->width(), form.Panel1->height());
    std::fflush(stdout);

    const int last = tessaly::ITEMS - 1;
    double previous = cellSeconds(last), advanced = 0;
    int loops = 0;
    QElapsedTimer wall;
    wall.start();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const double now = cellSeconds(last);
        if (now < previous)
            ++loops;
        else
            advanced += now - previous;
        previous = now;
        std::printf("adv %.3f\n", advanced);
        std::fflush(stdout);
        if (wall.elapsed() >= seconds * 1000) app.quit();
    });
    sampler.start(200);
    app.exec();
    const double elapsed = wall.elapsed() / 1000.0;

    form.Pause1Click();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < tessaly::ITEMS; ++i) {
        const double into = cellSeconds(i) - tessaly::POSITION[i];
        lo = std::min(lo, into);
        hi = std::max(hi, into);
    }
    // The time lost to restarts is not playback: count only the advance between samples.
    std::printf("result %.3f %d %.3f\n", advanced / std::max(elapsed - loops * 0.2, 0.001), loops, hi - lo);
    std::fflush(stdout);
    form.Stop1Click();
    return 0;
}

}  // namespace bench
