// Flipdeck's main window with one group of thousands of movies: the start to a drawn window,
// switching to that group, a hand-over into it and closing a movie, each timed as the user
// meets it (the first movie's playback is built every time, as the program does). The same
// steps with a group a tenth of the size run beside it in the same run, so the ratio shows how
// the cost grows with the group whatever the machine's load.
//
//   flipdeck [--movies 5000] [--repeat 3]      (offscreen unless a platform is named)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/text/TStringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "tabs/CommandLine.h"
#include "tabs/Globals.h"
#include "tabs/HandOver.h"
#include "tabs/MainWindow.h"
#include "tabs/TTabControl.h"
#include "tabs/TabsFile.h"

namespace {
const QString kBig = QStringLiteral("Большая");
const QString kSmall = QStringLiteral("Малая");

struct Times {
    double start = 0, switchGroup = 0, handOver = 0, closeMovie = 0;
};

QString makeMovie(const QString &dir) {
    const QString path = dir + "/movie.mp4";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=5", "-f",
                            "lavfi", "-i", "sine=duration=5", "-c:v", "libx264", "-g", "25", "-c:a", "aac", "-shortest", path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) return {};
    return path;
}

// The finished window as the user sees it: every pending layout and paint done.
void settle(QWidget *w) {
    QCoreApplication::processEvents();
    w->grab();
}

double since(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// One start of the running copy with a tabs file of a big group of n movies (selected), a small
// group of one; every step timed once.
Times measure(const QString &dir, const QString &movie, int n) {
    const QString instance = QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QStringList lines{QStringLiteral("3"), QStringLiteral("1"), flipdeck::kUngroupedName + "\t0", kBig + "\t0",
                      kSmall + "\t0"};
    for (int i = 0; i < n; ++i) {
        const QString link = dir + QStringLiteral("/m%1-%2.mp4").arg(n).arg(i, 5, 10, QChar(u'0'));
        if (!QFile::exists(link)) QFile::link(movie, link);
        lines << kBig + "\t" + link + "\t0\t10\t50";
    }
    lines << kSmall + "\t" + movie + "\t0\t10\t50";
    TStringList file;
    for (const QString &l : lines) file.Add(l);
    file.SaveToFile(flipdeck::TabsFileName(dir, instance));
    const QString handed = dir + QStringLiteral("/handed-%1.mp4").arg(n);
    if (!QFile::exists(handed)) QFile::link(movie, handed);

    Times t;
    QElapsedTimer clock;
    clock.start();
    auto form = std::make_unique<flipdeck::TForm1>(nullptr, QStringList{instance}, dir);
    form->show();
    settle(form.get());
    t.start = since(clock);

    const auto clickGroup = [&](const QString &name) {
        if (!form->TabControl2Changing(form->TabControl2)) return;
        form->TabControl2->SetTabIndex(static_cast<int>(form->TabControl2->Tabs().indexOf(name)));
        form->TabControl2Change(form->TabControl2);
    };
    clickGroup(kSmall);
    settle(form.get());
    clock.restart();
    clickGroup(kBig);
    settle(form.get());
    t.switchGroup = since(clock);

    flipdeck::HandOverToRunningCopy(instance, {instance, kBig, handed});
    clock.restart();
    form->Timer2Timer(nullptr);
    settle(form.get());
    t.handOver = since(clock);

    clock.restart();
    form->Close2Click(nullptr);
    settle(form.get());
    t.closeMovie = since(clock);

    if (form->TabControl1->Count() != n) std::printf("  unexpected: %d movie tabs after the close\n", form->TabControl1->Count());
    form.reset();
    QFile::remove(flipdeck::TabsFileName(dir, instance));
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}  // namespace

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("BUNDLE_AUDIO")) qputenv("BUNDLE_AUDIO", "null");
    TApplication app(argc, argv);
    int movies = 5000, repeat = 3;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--movies") movies = args[i + 1].toInt();
        if (args[i] == "--repeat") repeat = std::max(1, args[i + 1].toInt());
    }
    QStringList messages;
    SetMessageHook([&](MessageKind, const QString &text) {
        messages << text;
        return MessageAnswer::Ok;
    });
    QTemporaryDir dir;
    const QString movie = makeMovie(dir.path());
    if (movie.isEmpty()) {
        std::fprintf(stderr, "ffmpeg could not make the test movie\n");
        return 1;
    }

    const int sizes[] = {movies / 10, movies};
    measure(dir.path(), movie, 10);  // the first playback engine, fonts and style of the process
    std::vector<double> results[2][4];
    for (int r = 0; r < repeat; ++r) {
        for (int s = 0; s < 2; ++s) {
            const Times t = measure(dir.path(), movie, sizes[s]);
            const double v[] = {t.start, t.switchGroup, t.handOver, t.closeMovie};
            for (int k = 0; k < 4; ++k) results[s][k].push_back(v[k]);
        }
    }
    const char *steps[] = {"start to a drawn window", "switch to the group", "hand-over into it", "close a movie"};
    std::printf("Flipdeck, median of %d runs, in ms (group of %d beside a group of %d)\n", repeat, sizes[1], sizes[0]);
    std::printf("%-26s %10s %10s %8s  %s\n", "step", QByteArray::number(sizes[0]).constData(),
                QByteArray::number(sizes[1]).constData(), "ratio", "under 1 s");
    bool all = true;
    for (int k = 0; k < 4; ++k) {
        const double small = median(results[0][k]), big = median(results[1][k]);
        all = all && big < 1000;
        std::printf("%-26s %10.1f %10.1f %8.2f  %s\n", steps[k], small, big, small > 0 ? big / small : 0,
                    big < 1000 ? "yes" : "NO");
    }
    if (!messages.isEmpty()) std::printf("messages shown: %s\n", qPrintable(messages.join(" | ")));
    return all ? 0 : 1;
}
