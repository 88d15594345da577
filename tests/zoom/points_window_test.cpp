// The points window with the main window beside it: status, the project file's saving and
// opening with their messages, processing, seeking to a point, the tick that follows the
// points and the preview frame over the picture.
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/text/Exceptions.h"
#include "platform/text/FloatText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TSaveDialog.h"
#include "platform/ui/TStatusBar.h"
#include "tests/zoom/lensfold_fixture.h"
#include "zoom/rules/Effects.h"
#include "zoom/KeyPointTable.h"
#include "zoom/PreviewGeometry.h"
#include "zoom/ProjectFile.h"

namespace lensfold {
namespace {
using namespace std::chrono_literals;

const QString kBadFormat = QStringLiteral("Неверный формат файла!");
const QString kNoVideo = QStringLiteral("Видео файл не найден!");
const QString kSaveFirst = QStringLiteral("Необходимо сперва сохранить проект!");

test::VideoSpec video25() { return {.width = 320, .height = 240, .fps = 25, .seconds = 10, .audioCodec = ""}; }

class PointsWindow : public LensfoldWindows {
protected:
    void SetUp() override {
        LensfoldWindows::SetUp();
        SetOpenDialogHook([this](TOpenDialog &d) {
            ++openDialogs;
            if (openAnswer.isEmpty()) return false;
            d.FileName = openAnswer;
            return true;
        });
        SetSaveDialogHook([this](TSaveDialog &d) {
            ++saveDialogs;
            if (saveAnswer.isEmpty()) return false;
            d.FileName = saveAnswer;
            return true;
        });
    }
    void TearDown() override {
        SetOpenDialogHook(nullptr);
        SetSaveDialogHook(nullptr);
        LensfoldWindows::TearDown();
    }
    void addPoint(std::int64_t frame, double scale, double x, double y, const UnicodeString &effect) {
        CurFrame = frame;
        CurTime = QStringLiteral("0:00:%1").arg(frame / 25, 2, 10, QChar(u'0'));
        SCALE = scale, XX = x, YY = y, Effect = effect;
        Form2->Addpoint1Click(nullptr);
    }
    QString writeProject(const QStringList &lines) {
        const QString path = dir + "/p.lfq";
        QByteArray bytes;
        for (const QString &l : lines) bytes += l.toUtf8() + "\r\n";
        test::WriteBytes(path, bytes);
        return path;
    }
    QStringList heading(const QString &video) {
        return {ProjectHeader(), video, "r.avi", "", "DIVX", FloatToStr(1.5), "1024", "576"};
    }

    QString openAnswer, saveAnswer;
    int openDialogs = 0, saveDialogs = 0;
};

TEST_F(PointsWindow, StatusCountsTheEmptyTableAsOne) {
    EXPECT_EQ(Form2->StatusBar1->PanelText(0), "Записей: 1");
    EXPECT_EQ(Form2->StatusBar1->PanelText(1), "Текущая запись: 1");
    addPoint(100, 100, 50, 50, EffectLinear());
    EXPECT_EQ(Form2->StatusBar1->PanelText(0), "Записей: 1");
    addPoint(50, 100, 50, 50, EffectLinear());
    addPoint(75, 100, 50, 50, EffectLinear());
    EXPECT_EQ(Form2->StatusBar1->PanelText(0), "Записей: 3");
    EXPECT_EQ(Form2->StatusBar1->PanelText(1), "Текущая запись: 2");
    table().SetSelection({0, 1, 5, 3});
    Form2->N9Click(nullptr);
    EXPECT_EQ(Form2->StatusBar1->PanelText(0), "Записей: 1");
    EXPECT_TRUE(IsEmptyTable(table()));
}

TEST_F(PointsWindow, SaveAppendsTheExtensionAndReplacesTheFile) {
    addPoint(300, 60, 25, 70, EffectNormal());
    SourceFile = "/v/in.mp4";
    saveAnswer = dir + "/Проект";
    test::WriteBytes(dir + "/Проект.lfq", "old");
    Form2->N24Click(nullptr);
    EXPECT_EQ(Form2->ProjectName, dir + "/Проект.lfq");
    const QByteArray bytes = test::ReadBytes(dir + "/Проект.lfq");
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFLensfold Project File (Version 1.0)\r\n/v/in.mp4\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n0:00:12\t300\t60\t25\t70\t2\r\n")) << bytes.toStdString();
    EXPECT_TRUE(Form2->Memo1->toPlainText().endsWith("0:00:12\t300\t60\t25\t70\t2"));

    // A save that cannot be written keeps the old project name and reports the failure.
    saveAnswer = dir + "/no/such/folder/x.lfq";
    EXPECT_THROW(Form2->N24Click(nullptr), EFCreateError);
    EXPECT_EQ(Form2->ProjectName, dir + "/Проект.lfq");
    saveAnswer.clear();  // cancelled: nothing happens
    Form2->N24Click(nullptr);
    EXPECT_EQ(Form2->ProjectName, dir + "/Проект.lfq");
}

TEST_F(PointsWindow, RejectedProjectsChangeNothing) {
    addPoint(10, 70, 40, 40, EffectSlow());
    NORMAL = 3;
    const QString video = test::Video(video25());
    QStringList header = heading(video);
    header[0] += " ";
    const struct { QStringList lines; QString message; } cases[] = {
        {header, kBadFormat},
        {heading(video).mid(0, 7), kBadFormat},
        {heading(dir + "/gone.mp4") << "0:00:01\t25\t60\t40\t30\t0", kNoVideo},
    };
    for (const auto &c : cases) {
        openAnswer = writeProject(c.lines);
        Form2->N22Click(nullptr);
        EXPECT_EQ(test::TakeMessages(), QStringList{c.message});
        EXPECT_EQ(table().Cell(ColFrame, 1), "10");
        EXPECT_EQ(NORMAL, 3);
        EXPECT_FALSE(OPENED);
        EXPECT_EQ(Form2->ProjectName, "");
    }
    // A file that cannot be read, opened from the button: the application object shows the
    // file error and the window goes on as it was.
    openAnswer = dir + "/none.lfq";
    Form2->BitBtn1->click();
    const QStringList shown = test::TakeMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(openAnswer)) << shown[0].toStdString();
    EXPECT_EQ(table().Cell(ColFrame, 1), "10");
    // Processing then asks for a save first; cancelling it still leads on to the render dialog.
    EXPECT_TRUE(whileShown(Form5, [] { Form2->N26Click(nullptr); }, [] {}));
    EXPECT_EQ(test::TakeMessages(), QStringList{kSaveFirst});
    EXPECT_EQ(saveDialogs, 1);
}

TEST_F(PointsWindow, OpenedProjectPlaysItsVideoWithItsPoints) {
    const QLocale saved = UserLocale();
    SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
    const QString video = test::Video(video25());
    openAnswer = writeProject(heading(video) << "0:00:04\t100\t100\t50\t50\t0"
                                             << "0:00:08\t200\t40\t70\t30\t2");
    Form2->N22Click(nullptr);
    SetUserLocale(saved);
    EXPECT_EQ(test::TakeMessages(), QStringList{});
    ASSERT_TRUE(OPENED);
    EXPECT_EQ(SourceFile, video);
    EXPECT_EQ(NORMAL, 1.5);
    EXPECT_EQ(RESULT_WIDTH, 1024);  // the project's size, not the video's
    EXPECT_EQ(RESULT_HEIGHT, 576);
    ASSERT_EQ(table().RowCount(), 3);
    EXPECT_EQ(table().Cell(ColEffect, 2), EffectNormal());
    EXPECT_EQ(Form2->ProjectName, openAnswer);
    EXPECT_EQ(Form2->SaveDialog1->FileName, openAnswer);
    EXPECT_EQ(Form2->StatusBar1->PanelText(0), "Записей: 2");

    // With a saved project, processing asks for nothing and shows the render dialog.
    EXPECT_TRUE(whileShown(Form5, [] { Form2->N26Click(nullptr); }, [] {}));
    EXPECT_EQ(test::TakeMessages(), QStringList{});
    EXPECT_EQ(saveDialogs, 0);

    // A double click seeks to the current point's frame.
    Form1->Pause1Click(nullptr);
    table().SetRow(2);
    Form2->StringGrid1DblClick(nullptr);
    EXPECT_EQ(position(), 8 * 10'000'000LL);
    EXPECT_EQ(TABLE_ROW, 2);
    EXPECT_FALSE(BUSY);
}

TEST_F(PointsWindow, TickFollowsThePointsAndPlacesTheFrame) {
    openPlaying(test::Video(video25()));
    Form1->Pause1Click(nullptr);
    NORMAL = 2;
    addPoint(100, 100, 50, 50, EffectLinear());
    addPoint(200, 40, 70, 30, EffectLinear());
    LONGLONG at = 6 * 10'000'000LL;  // frame 150, half way
    g_pSeek->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    table().SetRow(1);
    Form1->Timer1Timer(nullptr);
    EXPECT_EQ(CurFrame, 150);
    EXPECT_EQ(Form1->StatusBar1->PanelText(1), "Положение: 0:00:06");
    EXPECT_EQ(Form1->StatusBar1->PanelText(3), "Кадр: 150");
    EXPECT_EQ(SCALE, 70);
    EXPECT_EQ(XX, 60);
    EXPECT_EQ(YY, 40);

    // The preview frame: the zoom region in the panel, above the picture, its inside not part
    // of it.
    ASSERT_TRUE(Form3->isVisible());
    const int W = Form1->Panel2->width(), H = Form1->Panel2->height();
    const QRect frame = *PlaceSelection(W, H);
    EXPECT_EQ(Form3->parentWidget(), Form1->Panel2);
    EXPECT_EQ(Form3->geometry(), frame);
    EXPECT_EQ(Form1->Panel2->children().last(), Form3);
    const QRegion shape = Form3->mask();
    EXPECT_TRUE(shape.contains(QPoint(0, 0)));
    EXPECT_TRUE(shape.contains(QPoint(frame.width() - 2, frame.height() / 2)));
    EXPECT_FALSE(shape.contains(QPoint(2, 2)));
    EXPECT_FALSE(shape.contains(QPoint(frame.width() / 2, frame.height() / 2)));

    // Past the last point: its values hold, and the selection follows a second later, but
    // only while playing.
    at = 9 * 10'000'000LL;
    g_pSeek->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    Form1->Timer1Timer(nullptr);
    EXPECT_EQ(SCALE, 40);
    EXPECT_TRUE(Form1->Timer4->isActive());
    EXPECT_EQ(TABLE_ROW, 2);
    Form1->Timer4Timer(nullptr);
    EXPECT_EQ(table().Row(), 1);
    Form1->Play1Click(nullptr);
    Form1->Timer1Timer(nullptr);
    ASSERT_TRUE(test::WaitFor([] { return table().Row() == 2; }, 10s));

    // While the points window seeks, the tick leaves the zoom alone.
    SCALE = 33;
    BUSY = true;
    Form1->Timer1Timer(nullptr);
    BUSY = false;
    EXPECT_EQ(SCALE, 33);
}

TEST_F(PointsWindow, KeysReachTheirEdits) {
    Form2->show();
    Form2->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form2));
    const struct { QKeyCombination key; int top, bottom; QStringList frames; int col; QString cell; } cases[] = {
        {Qt::Key_Delete, 2, 3, {"25", "100", "125"}, -1, {}},
        {Qt::SHIFT | Qt::Key_Delete, 3, 3, {"75", "100", "125"}, -1, {}},
        {Qt::CTRL | Qt::Key_Delete, 3, 3, {"25", "50", "75"}, -1, {}},
        {Qt::ALT | Qt::SHIFT | Qt::Key_Backspace, 2, 2, {""}, -1, {}},
        {Qt::CTRL | Qt::ALT | Qt::Key_A, 2, 2, {"25", "50", "75", "100", "125"}, ColScale, "100"},
        {Qt::CTRL | Qt::ALT | Qt::Key_I, 2, 2, {"25", "50", "75", "100", "125"}, ColEffect, EffectLinear()},
        {Qt::CTRL | Qt::ALT | Qt::Key_N, 2, 2, {"25", "50", "75", "100", "125"}, ColEffect, EffectNormal()},
        {Qt::CTRL | Qt::ALT | Qt::Key_U, 2, 2, {"25", "50", "75", "100", "125"}, ColEffect, EffectFast()},
        {Qt::CTRL | Qt::ALT | Qt::Key_Z, 2, 2, {"25", "50", "75", "100", "125"}, ColEffect, EffectSlow()},
    };
    for (const auto &c : cases) {
        Form2->N7Click(nullptr);
        for (int f : {25, 50, 75, 100, 125}) addPoint(f, 60, 30, 30, f == 50 ? EffectSlow() : EffectLinear());
        table().SetSelection({0, c.top, 5, c.bottom});
        QTest::keyClick(Form2, c.key.key(), c.key.keyboardModifiers());
        QStringList frames;
        for (int r = 1; r < table().RowCount(); ++r) frames << table().Cell(ColFrame, r);
        EXPECT_EQ(frames, c.frames) << QKeySequence(c.key).toString().toStdString();
        if (c.col >= 0) {
            EXPECT_EQ(table().Cell(c.col, 2), c.cell) << QKeySequence(c.key).toString().toStdString();
        }
    }
}

TEST_F(PointsWindow, DocksBesideTheMainWindowOnce) {
    // The window is still hidden when it docks, as it is until a video opens: its frame, once
    // shown, stands 50 px below the main window's and 10 px right of it.
    Form1->move(100, 80);
    Form2->Timer1Timer(nullptr);
    Form2->show();
    const QRect main = Form1->frameGeometry();
    EXPECT_EQ(Form2->frameGeometry().topLeft(), QPoint(main.left() + main.width() + 10, main.top() + 50));
    EXPECT_FALSE(Form2->Timer1->isActive());
}

}  // namespace
}  // namespace lensfold
