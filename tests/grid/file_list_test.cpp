// The file list page and the help menu.
#include <QFileInfo>
#include <QPushButton>

#include "grid_fixture.h"
#include "platform/shell/Shell.h"
#include "platform/text/Exceptions.h"
#include "platform/ui/TStatusBar.h"

using namespace tessaly;
using gridtest::GridWindow;

TEST_F(GridWindow, FilesAreAddedDeletedAndClearedWithTheirCountShown) {
    QStringList chosen{"/films/a.mp4", "/films/b.mkv"};
    form->OpenDialog1 = [&](QStringList &files) {
        files = chosen;
        return true;
    };
    form->SetActivePage(2);
    form->BitBtn5Click(nullptr);
    chosen = {"/films/a.mp4"};
    form->BitBtn5Click(nullptr);  // a file already listed is listed again
    ASSERT_EQ(form->ListBox1->count(), 3);
    EXPECT_EQ(form->ListBox1->item(2)->text(), "/films/a.mp4");
    EXPECT_EQ(form->ListBox1->currentRow(), 0);
    // Three entries with the current row at 0 give "1 / 3", so the panel counts the current row
    // from one.
    EXPECT_EQ(form->StatusBar1->PanelText(0), QStringLiteral("Файлы: 1 / 3"));
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);

    // A cancelled dialog adds nothing and leaves the three entries as they were.
    form->OpenDialog1 = [](QStringList &) { return false; };  // cancelled
    form->BitBtn5Click(nullptr);
    EXPECT_EQ(form->ListBox1->count(), 3);

    form->ListBox1->clearSelection();
    form->SetActivePage(1);
    form->BitBtn6Click(nullptr);  // nothing selected: nothing deleted, the page still comes back
    EXPECT_EQ(form->ListBox1->count(), 3);
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);

    // The list is a, b, a at this point. Rows 0 and 2 are selected, and NoUpdate moves the current
    // row to 1 without selecting it, so only the selected rows go and b.mkv is left.
    form->ListBox1->item(0)->setSelected(true);
    form->ListBox1->item(2)->setSelected(true);
    form->ListBox1->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    form->BitBtn6Click(nullptr);
    ASSERT_EQ(form->ListBox1->count(), 1);
    EXPECT_EQ(form->ListBox1->item(0)->text(), "/films/b.mkv");
    form->ListBox1->setCurrentRow(0);
    // Deleting does not refresh the panel by itself; the click on the remaining row brings it to
    // "1 / 1".
    form->ListBox1Click(nullptr);
    EXPECT_EQ(form->StatusBar1->PanelText(0), QStringLiteral("Файлы: 1 / 1"));

    form->BitBtn7Click(nullptr);
    EXPECT_EQ(form->ListBox1->count(), 0);
    // With no entries left, clearing empties the panel rather than showing a zero count.
    EXPECT_EQ(form->StatusBar1->PanelText(0), QString());
    form->ListBox1DblClick(nullptr);  // an empty list plays nothing
    EXPECT_FALSE(OPENED);
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
}

namespace {
// The hook lambda has no captures and records its targets through this accessor. The list is never
// cleared, so the size check below holds only while this test is the only one appending to it.
QStringList &opened() {
    static QStringList list;
    return list;
}
}  // namespace

TEST_F(GridWindow, HelpMenuOpensTheHelpFileAndTheShippedWebHelp) {
    SetShellOpenHook([](const UnicodeString &target) {
        opened().append(target);
        return true;
    });
    form->Manual1->trigger();
    form->N11->trigger();
    // The hook is removed before the assertions, so an ASSERT that returns early cannot leave it
    // installed for later tests.
    SetShellOpenHook(nullptr);
    ASSERT_EQ(opened().size(), 2);
    EXPECT_EQ(opened()[0], CurPath + "/Tessaly.chm");
    EXPECT_EQ(opened()[1], CurPath + "/Tessaly-help.html");
    // The web help is expected to be shipped beside the program binaries, not just named in the
    // call.
    EXPECT_TRUE(QFileInfo::exists(qEnvironmentVariable("BUNDLE_BIN_DIR") + "/Tessaly-help.html"));
}

TEST_F(GridWindow, WhatAHandlerThrowsIsShownAndTheWindowGoesOn) {
    // A button's handler runs inside a mouse event, a menu item's when it is triggered, from
    // anywhere: either way what it throws is shown and nothing reaches the caller.
    form->OpenDialog1 = [](QStringList &) -> bool { throw Exception("Диалог недоступен"); };
    SetShellOpenHook([](const UnicodeString &) -> bool { throw Exception("Оболочка недоступна"); });
    QTest::mouseClick(form->BitBtn5, Qt::LeftButton);
    form->Manual1->trigger();
    SetShellOpenHook(nullptr);
    // Both messages arrive in the order the handlers ran, so neither throw escaped its handler.
    EXPECT_EQ(test::TakeMessages(), (QStringList{"Диалог недоступен", "Оболочка недоступна"}));
    form->OpenDialog1 = [](QStringList &files) {
        files = {"/films/a.mp4"};
        return true;
    };
    // After the throw, a real click on the same button still adds a file.
    QTest::mouseClick(form->BitBtn5, Qt::LeftButton);
    EXPECT_EQ(form->ListBox1->count(), 1);
}
