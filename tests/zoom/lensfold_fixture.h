#pragma once
// Lensfold's three windows made as the program makes them, for window tests; the settings
// files go to a scratch folder.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/media/DirectShow.h"
#include "platform/ui/TOpenDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/TStringGrid.h"
#include "tests/support/test_videos.h"
#include "zoom/Globals.h"
#include "zoom/Interpolation.h"
#include "zoom/MainWindow.h"
#include "zoom/PointsWindow.h"
#include "zoom/PreviewFrame.h"
#include "zoom/ProgramWindows.h"
#include "zoom/VideoPanel.h"

namespace lensfold {

class LensfoldWindows : public ::testing::Test {
public:
    static QWidget *picture() { return pVidWin->Widget(); }
    static LONGLONG position() {
        LONGLONG p = 0;
        g_pSeek->GetCurrentPosition(&p);
        return p;
    }
    static TStringGrid &table() { return *Form2->StringGrid1; }

protected:
    void SetUp() override {
        test::TakeMessages();
        SCALE = 100, XX = 50, YY = 50, CurFrame = 0, BUSY = false;
        dir = test::ScratchDir(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        TApplication::SetProgramDirectory(dir);
        CreateWindows()->show();
    }
    void TearDown() override {
        DestroyWindows();
        TApplication::SetProgramDirectory({});
        EXPECT_EQ(CoInitializeCount(), 0);
    }

    void open(const QString &video) {
        Form1->OpenDialog1->FileName = video;
        Form1->Openfile1Click(nullptr);
    }
    // Opens the video and waits until it has played past the given time (media units).
    void openPlaying(const QString &video, LONGLONG past = 5'000'000) {
        open(video);
        ASSERT_TRUE(OPENED);
        ASSERT_TRUE(test::WaitFor(
            [&] {
                LONGLONG p = 0;
                g_pSeek->GetCurrentPosition(&p);
                return p > past;
            },
            std::chrono::seconds(10)));
    }
    QString dir;
};

}  // namespace lensfold
