// The GIF export when Stillpump is not beside the program: start-up gives up waiting for it,
// and the export reports that the video cannot be opened and starts nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/TOpenDialog.h"
#include "platform/ui/TStringGrid.h"
#include "scenes/FrameReader.h"
#include "scenes/GifExportWindow.h"
#include "scenes/Globals.h"
#include "scenes/MainWindow.h"
#include "scenes/ScenePictures.h"
#include "scenes/SceneTable.h"
#include "tests/support/test_videos.h"

using namespace episodra;

TEST(GifExportWithoutStillpump, ReportsTheVideoAsNotOpeningAndStartsNothing) {
    Form1 = new TForm1();
    Form1->Timer1->stop();
    Form1->Timer2->stop();
    CurPath = test::ScratchDir("export_without_reader");  // no Stillpump here
    Form3 = new TForm3(Form1);
    Form4 = new TForm4(Form1);
    ASSERT_NE(FR, nullptr);
    EXPECT_EQ(FR->DataView, nullptr);

    const QString video = test::Video({});
    Form1->OpenDialog1->FileName = video;
    Form3->StringGrid1->SetCell(1, 1, "1");
    Form3->StringGrid1->SetCell(2, 1, "1");
    test::TakeMessages();
    Form4->show();
    Form4->BitBtn1->click();
    EXPECT_EQ(test::TakeMessages(), QStringList{"Ошибка открытия файла!"});
    EXPECT_FALSE(Form4->Timer1->isActive());
    EXPECT_TRUE(Form4->BitBtn1->isEnabled());
    EXPECT_FALSE(QDir(PictureFolder(video)).exists());
    delete Form1;
    Form1 = nullptr;
}
