// The GIF export when Stillpump does not come up: start-up gives up waiting for it, and the
// export reports that the video cannot be opened and starts nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

namespace {

struct AbsentReader {
    const char *name;
    const char *program;  // the Stillpump beside the program, or none
};
void PrintTo(const AbsentReader &reader, std::ostream *out) { *out << reader.name; }

class GifExportWithoutStillpump : public ::testing::TestWithParam<AbsentReader> {};

TEST_P(GifExportWithoutStillpump, ReportsTheVideoAsNotOpeningAndStartsNothing) {
    Form1 = new TForm1();
    Form1->Timer1->stop();
    Form1->Timer2->stop();
    CurPath = test::ScratchDir(QStringLiteral("export_without_reader_") + GetParam().name);
    if (GetParam().program) {
        const QString exe = CurPath + "/Stillpump";
        test::WriteBytes(exe, GetParam().program);
        ASSERT_TRUE(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QElapsedTimer startUp;
    startUp.start();
    Form3 = new TForm3(Form1);
    Form4 = new TForm4(Form1);
    // Only a guard against start-up waiting as long as the stand-in lives.
    EXPECT_LT(startUp.elapsed(), 60'000);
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

INSTANTIATE_TEST_SUITE_P(
    Readers, GifExportWithoutStillpump,
    ::testing::Values(AbsentReader{"missing", nullptr},
                      // Starts and runs, but never makes its blocks (ended with the test).
                      AbsentReader{"silent", "#!/bin/sh\nexec sleep 120\n"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
