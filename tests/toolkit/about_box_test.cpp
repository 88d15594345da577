/*
 * Drives each program's about box through its public widgets and its tick handler. Each tick reads
 * the pointer's screen position and shows exactly one of nine stacked pictures, chosen by where
 * the pointer lies around a 100 x 100 anchor square. Layout and texts differ per program, the
 * comments label opens a page through the shell hook, and OK or Return closes the modal dialog.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "platform/shell/Shell.h"
#include "platform/ui/TLabel.h"
#include "tests/support/test_videos.h"
#include "toolkit/about/AboutBox.h"
#include "toolkit/about/AboutPictures.h"

namespace {

// Returns the 1-based index of the one visible image, or minus the number visible otherwise: 0
// when all are hidden, -2 when images 3 and 7 both show.
int shownPicture(const TAboutBox &box) {
    const QLabel *images[] = {box.Image1, box.Image2, box.Image3, box.Image4, box.Image5,
                              box.Image6, box.Image7, box.Image8, box.Image9};
    int shown = 0, count = 0;
    for (int i = 0; i < 9; ++i)
        if (!images[i]->isHidden()) {
            shown = i + 1;
            ++count;
        }
    return count == 1 ? shown : -count;  // never two, never none
}

int pictureFor(TAboutBox &box, QPoint pointer) {
    QCursor::setPos(pointer);
    // Calls the tick handler directly, with no sender, so the test never waits for the timer; the
    // handler must read the pointer set just above.
    box.Timer1Timer(nullptr);
    return shownPicture(box);
}

TEST(AboutBox, ThePictureFollowsThePointerAroundTheAnchor) {
    TAboutBox box(nullptr, AboutProgram::Episodra);
    box.move(300, 200);
    box.show();
    // The anchor: the window's outer corner plus the picture's place in the panel, uncorrected.
    const int x0 = box.x() + 5, y0 = box.y() + 16, x1 = x0 + 100, y1 = y0 + 100;
    // The pointer picks a 3 x 3 cell: column 0 left of x0, 1 from x0 to x1 - 1, 2 from x1 on, rows
    // likewise, giving picture 3 * row + column + 1. For example (x0 - 1, y1 - 1) is column 0, row
    // 1, picture 4.
    const struct { QPoint at; int picture; } cases[] = {
        {{x0, y0}, 5}, {{x1, y1}, 9}, {{x0 - 1, y1 - 1}, 4},
        {{x0 - 200, y0 - 90}, 1}, {{x0 + 50, 0}, 2}, {{x1 + 900, y0 - 1}, 3},
        {{x1 - 1, y0 + 50}, 5}, {{x1, y1 - 1}, 6},
        {{0, y1 + 400}, 7}, {{x1 - 1, y1}, 8}, {{x1 + 5, y1 + 5}, 9},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pictureFor(box, c.at), c.picture) << c.at.x() - x0 << "," << c.at.y() - y0;

    // Moving the box moves the anchor with it.
    box.move(box.x() + 300, box.y() + 300);
    // The old anchor now lies 300 pixels above and left of the new one, so it falls in the
    // top-left cell.
    EXPECT_EQ(pictureFor(box, {x0, y0}), 1);
    EXPECT_EQ(pictureFor(box, {x0 + 300, y0 + 300}), 5);
}

TEST(AboutBox, TheTimerRunsFromCreationEveryTenthOfASecond) {
    TAboutBox box(nullptr, AboutProgram::Tessaly);
    EXPECT_TRUE(box.Timer1->isActive());
    EXPECT_EQ(box.Timer1->interval(), 100);
    EXPECT_EQ(shownPicture(box), 0);  // all hidden until the first tick
    QCursor::setPos(box.x() + 5 + 50, box.y() + 16 + 50);
    // Here the real timer must tick, so the test waits up to five seconds for the pointer's cell.
    EXPECT_TRUE(test::WaitFor([&] { return shownPicture(box) == 5; }, std::chrono::seconds(5)));
}

struct Place {
    int x, y;
};

struct Expected {
    AboutProgram program;
    QSize client, panel;
    Place productName, version, notice, link, label2, label3, ok;
    const char *product, *label2Text;
};

TEST(AboutBox, EachProgramsSizesAndTexts) {
    const Expected cases[] = {
        {AboutProgram::Episodra, {301, 242}, {281, 195}, {110, 21}, {110, 48}, {5, 130}, {5, 149}, {111, 75},
         {111, 103}, {110, 209}, "\"Episodra\"", "Входит в пакет программ"},
        {AboutProgram::Tessaly, {320, 232}, {304, 185}, {111, 21}, {111, 42}, {5, 122}, {5, 141}, {111, 64},
         {111, 86}, {110, 199}, "\"Tessaly\"", "входит в пакет программ"},
        {AboutProgram::Flipdeck, {316, 242}, {300, 195}, {110, 21}, {110, 42}, {5, 130}, {5, 149}, {111, 64},
         {111, 86}, {118, 209}, "\"Flipdeck\"", "Входит в пакет приложений"},
        {AboutProgram::Lensfold, {301, 242}, {281, 195}, {110, 21}, {110, 48}, {5, 130}, {5, 149}, {}, {},
         {110, 209}, "Lensfold", nullptr},
    };
    for (const auto &c : cases) {
        TAboutBox box(nullptr, c.program);
        SCOPED_TRACE(c.product);
        EXPECT_EQ(box.windowTitle(), "О программе");
        EXPECT_EQ(box.size(), c.client);
        EXPECT_EQ(box.minimumSize(), box.maximumSize());
        EXPECT_EQ(box.Panel1->geometry(), QRect(QPoint(8, 8), c.panel));
        const auto at = [](QWidget *w) { return std::make_pair(w->x(), w->y()); };
        const auto place = [](Place p) { return std::make_pair(p.x, p.y); };
        EXPECT_EQ(at(box.ProductName), place(c.productName));
        EXPECT_EQ(at(box.Version), place(c.version));
        EXPECT_EQ(at(box.Copyright), place(c.notice));
        EXPECT_EQ(at(box.Comments), place(c.link));
        EXPECT_EQ(box.OKButton->geometry(), QRect(c.ok.x, c.ok.y, 75, 25));
        EXPECT_EQ(box.ProductName->text(), QString::fromUtf8(c.product));
        EXPECT_TRUE(box.ProductName->font().bold());
        EXPECT_EQ(box.Version->text(), "Версия 1.0");
        EXPECT_TRUE(box.OKButton->isDefault());
        // The images share one place in the panel, so only their visibility decides which one
        // shows.
        for (QLabel *image : {box.Image1, box.Image5, box.Image9}) {
            EXPECT_EQ(image->geometry(), QRect(5, 16, 100, 100));
            EXPECT_EQ(image->parentWidget(), box.Panel1);
        }
        if (c.label2Text) {
            ASSERT_TRUE(box.Label2 && box.Label3);
            EXPECT_EQ(at(box.Label2), place(c.label2));
            EXPECT_EQ(at(box.Label3), place(c.label3));
            EXPECT_EQ(box.Label2->text(), QString::fromUtf8(c.label2Text));
            EXPECT_EQ(box.Label3->text(), "\"Trunkwell\"");
        } else {
            EXPECT_EQ(box.Label2, nullptr);
            EXPECT_EQ(box.Label3, nullptr);
            // With no second and third labels, the panel holds 13 labels: the nine images and four
            // others.
            EXPECT_EQ(box.Panel1->findChildren<QLabel *>().size(), 4 + 9);
        }
    }
}

// The hook lambda captures nothing, so it reports the opened address through this global.
UnicodeString g_opened;

TEST(AboutBox, TheLinkOpensTheProgramsPageAndOkCloses) {
    auto parent = std::make_unique<QWidget>();
    parent->setGeometry(100, 100, 800, 600);
    parent->show();
    auto *box = new TAboutBox(parent.get(), AboutProgram::Flipdeck);
    // Returning true reports the open as done; the hook is cleared right after the click so no
    // later test inherits it.
    SetShellOpenHook([](const UnicodeString &what) {
        g_opened = what;
        return true;
    });
    QTest::mouseClick(box->Comments, Qt::LeftButton);
    SetShellOpenHook(nullptr);
    EXPECT_TRUE(g_opened.startsWith("file:///"));
    EXPECT_TRUE(g_opened.endsWith("/Flipdeck-help.html"));
    EXPECT_EQ(g_opened, box->PageAddress());

    for (const bool byEnter : {false, true}) {
        QRect seen;
        // A zero-delay shot runs only once exec has started its loop and shown the dialog, so the
        // geometry read is the placed one. It then accepts by OK or, on the second pass, by
        // Return.
        QTimer::singleShot(0, box, [&] {
            seen = box->frameGeometry();
            if (byEnter)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->OKButton->click();
        });
        EXPECT_EQ(box->exec(), QDialog::Accepted);
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(seen.center(), parent->frameGeometry().center());  // centred over the main window
    }
}

TEST(AboutPictures, NineDifferentPicturesOnATransparentGround) {
    QList<QImage> all;
    for (int row = -1; row <= 1; ++row)
        for (int column = -1; column <= 1; ++column) {
            // Nine calls, columns and rows -1 to 1: each picture is 100 x 100, transparent at its
            // top-left pixel and unlike every earlier one.
            const QImage picture = DrawAboutPicture(column, row);
            EXPECT_EQ(picture.size(), QSize(100, 100));
            EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
            for (const QImage &other : all) EXPECT_NE(picture, other);
            all << picture;
        }
}

}  // namespace
