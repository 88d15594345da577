/*
 * Drives the scene program's real windows through a GIF export and then a database export of a
 * generated scene table, timing window creation and each export. The film is linked into a fresh
 * folder, so pictures and database files from earlier runs don't carry over. The main window and
 * the export windows are created as globals, the scene grid is filled, and then each export
 * window's button is clicked. The GIF export is waited for in a nested event loop, while the
 * database export is timed until its click returns.
 */
#include "bench/gif/ExportBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "platform/ui/Dialogs.h"
#include "platform/ui/TOpenDialog.h"
#include "platform/ui/TStringGrid.h"
#include "scenes/DatabaseExportWindow.h"
#include "scenes/GifExportWindow.h"
#include "scenes/Globals.h"
#include "scenes/MainWindow.h"
#include "scenes/ScenePictures.h"
#include "scenes/SceneTable.h"

namespace bench {

using namespace episodra;

void TimeSceneExport(const QString &film, int scenes) {
    QStringList messages;
    SetMessageHook([&](MessageKind, const UnicodeString &text) {
        messages << text;
        return MessageAnswer::Ok;
    });
    // The video lives in a folder of its own, so the pictures and the database start afresh.
    const QString dir = QCoreApplication::applicationDirPath() + "/gif-export";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString video = dir + "/" + QFileInfo(film).fileName();
    QFile::link(film, video);

    QElapsedTimer startup;
    startup.start();
    Form1 = new TForm1();
    // No video plays here: the main window's position ticks would read a graph that is not there.
    Form1->Timer1->stop();
    Form1->Timer2->stop();
    CurPath = QDir(QCoreApplication::applicationDirPath() + "/../bin").canonicalPath();
    Form3 = new TForm3(Form1);
    Form4 = new TForm4(Form1);
    Form5 = new TForm5(Form1);
    const double startupMs = double(startup.nsecsElapsed()) / 1e6;

    TStringGrid *grid = Form3->StringGrid1;
    // Row 0 is left as the header, so scene rows start at 1. Row r starts at (r - 1) * 5 seconds
    // and lasts 5, so row 3 covers 10 to 15 s.
    grid->SetRowCount(scenes + 1);
    for (int r = 1; r <= scenes; ++r) {
        grid->SetCell(0, r, QString::number(r));
        grid->SetCell(1, r, QString::number((r - 1) * 5));
        grid->SetCell(2, r, "5");
        grid->SetCell(3, r, "Тип");
        grid->SetCell(6, r, QStringLiteral("Сцена %1").arg(r));
    }
    Form1->OpenDialog1->FileName = video;
    OPENED = true;

    Form4->show();
    Form4->SetRadioGroup1ItemIndex(1);
    QElapsedTimer gifs;
    gifs.start();
    Form4->BitBtn1->click();
    QEventLoop loop;
    QTimer poll;
    // The GIF export counts as finished once Form4's Timer1 stops, so the measured time can
    // include up to one 20 ms poll.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!Form4->Timer1->isActive()) loop.quit();
    });
    poll.start(20);
    loop.exec();
    const double gifMs = double(gifs.nsecsElapsed()) / 1e6;

    Form5->show();
    QElapsedTimer database;
    database.start();
    Form5->BitBtn2->click();
    const double databaseMs = double(database.nsecsElapsed()) / 1e6;

    const int files = QDir(PictureFolder(video)).entryList({"*.gif"}, QDir::Files).size();
    std::printf("\nExport of %d scenes of 5 s (5 frames each) from %s\n", scenes, qPrintable(QFileInfo(film).fileName()));
    std::printf("%-40s %10.0f ms\n", "start-up of the windows (Stillpump)", startupMs);
    std::printf("%-40s %10.0f ms  (%.0f ms a scene, of which 100 ms the window's tick)\n", "GIF export",
                gifMs, gifMs / scenes);
    std::printf("%-40s %10.0f ms  (%lld bytes)\n", "SQLite export", databaseMs,
                QFileInfo(SceneDatabaseName(video)).size());
    std::printf("%-40s %10d\n", "GIF files", files);
    std::printf("%-40s %s\n", "messages", qPrintable(messages.join(" | ")));
    OPENED = false;
    // Form1 is reset to null so the global doesn't point at the deleted window.
    delete Form1;
    Form1 = nullptr;
}

}  // namespace bench
