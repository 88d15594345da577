// The window parts every program shares: the file-dialog filter conversion, the status bar
// that is cut off at the window's edge and the message boxes' width.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "platform/ui/FileFilters.h"
#include "platform/ui/MessageBoxWidth.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TStatusBar.h"
#include "tests/support/test_videos.h"

TEST(FileDialogFilters, ClassLibraryPairsBecomeNamedPatterns) {
    const struct {
        const char *filter;
        QStringList expected;
    } cases[] = {
        {"Video files|*.avi; *.mp4|All files|*.*",
         {"Video files (*.avi *.mp4)", "All files (*)"}},  // "*.*" is every file, also one without a dot
        {"Lensfold Project (*.lfq)|*.lfq", {"Lensfold Project (*.lfq)"}},
        {"MP4|*.mp4|", {"MP4 (*.mp4)"}},  // a trailing bar ends nothing
        {"", {}},
    };
    for (const auto &c : cases) EXPECT_EQ(FileDialogFilters(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}

TEST(TStatusBar, PanelsKeepTheirWidthsAndAreCutOffAtTheWindowsEdge) {
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new TStatusBar(&window);
    for (int width : {250, 250, 50}) bar->AddPanel(width);
    column->addWidget(bar);
    EXPECT_LT(window.minimumSizeHint().width(), 100) << "the panels do not widen the window";
    window.resize(300, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(test::WaitFor([&] { return bar->width() == 300; }, std::chrono::seconds(5)));
    const int widths[] = {250, 250, 50};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bar->PanelWidth(i), widths[i]) << i;
    const QWidget *second = bar->findChild<QWidget *>(QStringLiteral("Panel1"));
    ASSERT_TRUE(second);
    EXPECT_GT(second->mapTo(bar, QPoint(second->width(), 0)).x(), bar->width()) << "past the edge";
    window.resize(900, 100);
    ASSERT_TRUE(test::WaitFor([&] { return bar->width() == 900; }, std::chrono::seconds(5)));
    EXPECT_EQ(bar->PanelWidth(0), 250) << "a wider window leaves the panels as they are";
}

TEST(TProgressBar, AnEmptyRangeKeepsItsMaximumWithoutTheBusyAnimation) {
    TProgressBar bar;
    EXPECT_EQ(bar.Max(), 100);
    const struct { int max, shownMaximum; } cases[] = {{3725, 3725}, {1, 1}, {0, 1}};
    for (const auto &c : cases) {
        bar.SetMax(c.max);
        EXPECT_EQ(bar.Max(), c.max);
        EXPECT_EQ(bar.minimum(), 0);
        EXPECT_EQ(bar.maximum(), c.shownMaximum) << "a range of 0 to 0 is Qt's busy bar";
    }
    bar.SetHint(QStringLiteral("0:01:40"));
    EXPECT_EQ(bar.toolTip(), "0:01:40");
}

// A title bar holds the window's icon and three buttons beside the title, often in bold: a box
// of a short text was once only a little wider than its title, and the title was cut to its
// first and last letters. Every box leaves that room and shows its whole text; none grows past
// the screen.
TEST(MessageBoxWidth, TheWholeTitleAndTextShowWhateverTheirLengths) {
    const struct {
        QString title, text;
    } cases[] = {
        {"Episodra", "Экспорт завершён"},
        {"Lensfold", "Failed open file"},
        {"Tessaly", "OK"},
        {"Flipdeck", "Не удалось открыть файл /очень/длинный/путь/к/фильму/который/не/открылся.avi"},
        {QString(300, u'Ж'), "Коротко"},
    };
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.left(20).toStdString() + ": " + c.text.toStdString());
        QMessageBox box(QMessageBox::NoIcon, c.title, c.text, QMessageBox::Ok);
        FitToTitle(box);
        box.show();
        QCoreApplication::processEvents();
        const int titleRoom = metrics.horizontalAdvance(c.title) + 4 * (metrics.height() + 8);
        EXPECT_GE(box.width(), std::min(titleRoom, screen * 9 / 10));
        EXPECT_LE(box.width(), screen);
        const auto *label = box.findChild<QLabel *>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_GE(label->width(), label->minimumSizeHint().width());
        box.hide();
    }
}
