// Every program makes its About box at start-up, in the order of its windows, and shows it
// modally from its help menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUuid>

#include "grid/MainWindow.h"
#include "grid/ProgramWindows.h"
#include "platform/ui/Styles.h"
#include "scenes/Globals.h"
#include "scenes/MainWindow.h"
#include "scenes/ProgramWindows.h"
#include "scenes/SceneTable.h"
#include "tabs/Globals.h"
#include "tabs/MainWindow.h"
#include "tabs/ProgramWindows.h"
#include "tests/support/test_videos.h"
#include "toolkit/about/AboutBox.h"
#include "zoom/Globals.h"
#include "zoom/MainWindow.h"
#include "zoom/PreviewFrame.h"
#include "zoom/ProgramWindows.h"

namespace {

// The windows the main window owns, in the order they were made.
int madeAt(QWidget *main, QObject *window) { return int(main->children().indexOf(window)); }

// Chooses "О программе" and reports what came up modally, closing it with OK.
QWidget *aboutFromTheHelpMenu(QWidget *main) {
    // If several actions carry this text, the last one found is used.
    QAction *item = nullptr;
    for (QAction *action : main->findChildren<QAction *>())
        if (action->text() == "О программе") item = action;
    EXPECT_NE(item, nullptr);
    // Returning early on a missing item lets the test go on and fail without using a null pointer.
    if (!item) return nullptr;
    QWidget *modal = nullptr;
    // A zero-delay timer runs once events are processed, which here is inside the modal loop that
    // trigger starts, so it sees the open box and closes it with OK. If no modal widget comes up,
    // modal stays null.
    QTimer::singleShot(0, [&] {
        modal = QApplication::activeModalWidget();
        if (auto *box = dynamic_cast<TAboutBox *>(modal)) box->OKButton->click();
    });
    // When trigger returns, the box has already been closed and modal has been set.
    item->trigger();
    return modal;
}

class ProgramAboutBox : public ::testing::Test {
protected:
    // Each program's start-up may switch the style, so every test ends by setting "Windows" again,
    // and it also calls test::TakeMessages before the next test runs.
    void TearDown() override {
        TStyleManager::TrySetStyle(QStringLiteral("Windows"));
        test::TakeMessages();
    }
};

TEST_F(ProgramAboutBox, Episodra) {
    // CreateWindows returns the main window and fills the namespace's window pointers, AboutBox
    // among them.
    episodra::TForm1 *main = episodra::CreateWindows();
    ASSERT_NE(episodra::AboutBox, nullptr);
    EXPECT_EQ(episodra::AboutBox->ProductName->text(), "\"Episodra\"");
    // Creation order is read from the index in main's child list, so Form3 must have been created
    // before the About box.
    EXPECT_LT(madeAt(main, episodra::Form3), madeAt(main, episodra::AboutBox));
    main->show();
    EXPECT_EQ(aboutFromTheHelpMenu(main), episodra::AboutBox);
    // After OK the box is hidden again.
    EXPECT_FALSE(episodra::AboutBox->isVisible());
    episodra::DestroyWindows();
    // DestroyWindows also resets the global pointer to null.
    EXPECT_EQ(episodra::AboutBox, nullptr);
}

TEST_F(ProgramAboutBox, Lensfold) {
    lensfold::TForm1 *main = lensfold::CreateWindows();
    ASSERT_NE(lensfold::AboutBox, nullptr);
    EXPECT_EQ(lensfold::AboutBox->ProductName->text(), "Lensfold");
    // Lensfold's box has no Label2 control at all.
    EXPECT_EQ(lensfold::AboutBox->Label2, nullptr);
    EXPECT_LT(madeAt(main, lensfold::Form3), madeAt(main, lensfold::AboutBox));
    main->show();
    EXPECT_EQ(aboutFromTheHelpMenu(main), lensfold::AboutBox);
    lensfold::DestroyWindows();
}

TEST_F(ProgramAboutBox, Flipdeck) {
    const QString folder = test::ScratchDir(QStringLiteral("flipdeck-about"));
    // Ten characters of a fresh UUID make the instance name unique for each run.
    const QString instance = QStringLiteral("about") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    flipdeck::TForm1 *main = flipdeck::CreateWindows({instance}, folder);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(flipdeck::AboutBox, nullptr);
    // The box's parent is the main window, so it is one of main's children.
    EXPECT_EQ(flipdeck::AboutBox->parentWidget(), main);
    EXPECT_EQ(flipdeck::AboutBox->Label2->text(), "Входит в пакет приложений");
    main->show();
    EXPECT_EQ(aboutFromTheHelpMenu(main), flipdeck::AboutBox);
    flipdeck::DestroyWindows();
}

TEST_F(ProgramAboutBox, Tessaly) {
    tessaly::TForm1 *main = tessaly::CreateWindows();
    ASSERT_NE(tessaly::AboutBox, nullptr);
    EXPECT_EQ(tessaly::AboutBox->parentWidget(), main);
    EXPECT_EQ(tessaly::AboutBox->ProductName->text(), "\"Tessaly\"");
    main->show();
    EXPECT_EQ(aboutFromTheHelpMenu(main), tessaly::AboutBox);
    tessaly::DestroyWindows();
}

}  // namespace
