// A request to end the process (SIGTERM) while the main window is still being made: the window
// is not left half made and running, it closes once it stands, as it would later, so the tabs
// file is written and the instance's objects go. (Its own executable: it installs the
// program's signal handling.)
#include <gtest/gtest.h>

#include <QFile>
#include <QUuid>

#include <csignal>

#include "platform/kernel/KernelObjects.h"
#include "platform/kernel/ObjectNames.h"
#include "platform/text/TStringList.h"
#include "platform/ui/Dialogs.h"
#include "tabs/Globals.h"
#include "tabs/HandOver.h"
#include "tabs/ProgramWindows.h"
#include "tabs/TabsFile.h"
#include "tests/support/test_videos.h"

TEST(Termination, ASignalDuringStartUpSavesAndCleansUp) {
    const QString folder = test::ScratchDir("termination");
    const QString instance = "term-" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString missing = folder + "/gone.mp4";
    // The message about the missing movie is shown from the constructor; the signal comes
    // while it is up, and the box's event loop sees it.
    SetMessageHook([](MessageKind, const QString &) {
        std::raise(SIGTERM);
        test::Pump(std::chrono::milliseconds(200));
        return MessageAnswer::Ok;
    });
    flipdeck::TForm1 *form = flipdeck::CreateWindows({instance, "Группа", missing}, folder);
    test::InstallMessageRecorder();
    EXPECT_EQ(form, nullptr) << "no window to show";
    EXPECT_EQ(flipdeck::Form1, nullptr);

    TStringList saved;
    ASSERT_NO_THROW(saved.LoadFromFile(flipdeck::TabsFileName(folder, instance)));
    const flipdeck::TabsData data = flipdeck::ReadTabsLines(saved.lines());
    ASSERT_EQ(data.records.size(), 1);
    EXPECT_EQ(data.records[0][1], missing);
    EXPECT_EQ(data.groups.value(data.selected), "Группа");
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, flipdeck::MutexName(instance)), nullptr);
    EXPECT_FALSE(QFile::exists(kernel::SharedBlockPath(flipdeck::BlockName(instance))));
}
