// The settings dialog and the render dialog: their boxes, presets and files, and the render
// started from the render dialog with the real Lensbake.
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>

#include "platform/shell/Shell.h"
#include "platform/text/FloatText.h"
#include "platform/text/TStringList.h"
#include "platform/ui/TSaveDialog.h"
#include "tests/zoom/lensfold_fixture.h"
#include "zoom/KeyPointTable.h"
#include "zoom/rules/Effects.h"

namespace lensfold {
namespace {
using namespace std::chrono_literals;

// Replaces the save and open dialogs with hooks. An empty answer acts as a cancel, `saveDialogs`
// counts how often a save dialog was asked for, and `openFilter` keeps the filter the open dialog
// was given.
class RenderDialogs : public LensfoldWindows {
protected:
    void SetUp() override {
        LensfoldWindows::SetUp();
        SetSaveDialogHook([this](TSaveDialog &d) {
            ++saveDialogs;
            if (saveAnswer.isEmpty()) return false;
            d.FileName = saveAnswer;
            d.FilterIndex = saveFilter;
            return true;
        });
        SetOpenDialogHook([this](TOpenDialog &d) {
            openFilter = d.Filter;
            if (openAnswer.isEmpty()) return false;
            d.FileName = openAnswer;
            return true;
        });
    }
    void TearDown() override {
        SetSaveDialogHook(nullptr);
        SetOpenDialogHook(nullptr);
        // The shell-open hook is set in only one test but cleared after each, so no hook carries
        // into a later test.
        SetShellOpenHook(nullptr);
        LensfoldWindows::TearDown();
    }
    // A saved project of the table as it stands, named like the points window names it.
    QString saveProject() {
        const QString path = dir + "/p.lfq";
        Form2->WriteProject(path);
        Form2->ProjectName = path;
        return path;
    }
    // The render dialog on screen, with a size typed into a box and the focus taken from it.
    void typeSize(QLineEdit *box, const QString &text) {
        box->setFocus();
        box->setText(text);
        Form5->BitBtn2->setFocus();
    }

    int saveDialogs = 0;
    QString saveAnswer;
    int saveFilter = 1;
    QString openAnswer, openFilter;
};

// Both boxes keep the range 100 to 4000: 50 becomes 100 and 5000 becomes 4000. Empty text or
// letters fall back to 1280 for width and height alike.
TEST_F(RenderDialogs, SizeBoxesHoldTheirRangeWhenLeft) {
    Form5->show();
    QApplication::setActiveWindow(Form5);
    const struct { const char *text; int size; } cases[] = {
        {"50", 100}, {"5000", 4000}, {"", 1280}, {"abc", 1280}, {"640", 640}, {"100", 100}, {"4000", 4000}};
    for (const auto &c : cases) {
        typeSize(Form5->Edit1, c.text);
        typeSize(Form5->Edit2, c.text);
        EXPECT_EQ(RESULT_WIDTH, c.size) << c.text;
        EXPECT_EQ(RESULT_HEIGHT, c.size) << c.text;  // letters give 1280 here too, not 720
        EXPECT_EQ(Form5->Edit1->text(), QString::number(c.size));
        EXPECT_EQ(Form5->Edit2->text(), QString::number(c.size));
    }
}

// Nine menu items, the sixth a separator; each preset sets both globals and both boxes at once.
TEST_F(RenderDialogs, PresetsSetBothSizesAndBoxes) {
    const QList<QAction *> items = Form5->PopupMenu1->actions();
    const struct { const char *caption; int w, h; } presets[] = {
        {"320 x 240", 320, 240},    {"640 x 480", 640, 480},   {"800 x 600", 800, 600},
        {"1024 x 768", 1024, 768},  {"1280 x 960", 1280, 960}, {"", 0, 0},
        {"1280 x 720", 1280, 720},  {"1920 x 1080", 1920, 1080}, {"3840 x 2160", 3840, 2160}};
    ASSERT_EQ(items.size(), 9);
    for (int i = 0; i < items.size(); ++i) {
        const auto &p = presets[i];
        EXPECT_EQ(items[i]->isSeparator(), p.w == 0) << i;
        if (p.w == 0) continue;
        EXPECT_EQ(items[i]->text(), p.caption);
        items[i]->trigger();
        EXPECT_EQ(RESULT_WIDTH, p.w);
        EXPECT_EQ(RESULT_HEIGHT, p.h);
        EXPECT_EQ(Form5->Edit1->text(), QString::number(p.w));
        EXPECT_EQ(Form5->Edit2->text(), QString::number(p.h));
    }
    // The labels and the boxes offer them.
    for (QWidget *w : std::initializer_list<QWidget *>{Form5->Label1, Form5->Label2, Form5->Edit1, Form5->Edit2})
        EXPECT_EQ(w->contextMenuPolicy(), Qt::CustomContextMenu);
}

// Filter indexes 1 to 5 give avi, mp4, mov, mpg and mkv. A matching extension in any case is kept;
// a dot in the folder, another extension or a trailing dot does not count, so "film." becomes
// "film..mkv".
TEST_F(RenderDialogs, ResultNameTakesTheFiltersExtension) {
    const struct { const char *chosen; int filter; const char *name; } cases[] = {
        {"film.AVI", 1, "film.AVI"}, {"film", 1, "film.avi"},       {"film.mp4", 1, "film.mp4.avi"},
        {"film", 2, "film.mp4"},     {"a.b/film.MoV", 3, "a.b/film.MoV"}, {"film.avi", 4, "film.avi.mpg"},
        {"film.", 5, "film..mkv"},
    };
    for (const auto &c : cases) EXPECT_EQ(ResultFileName(c.chosen, c.filter), c.name) << c.chosen;
}

TEST_F(RenderDialogs, ShowFillsTheBoxesAndTheListKeepsItsChoice) {
    EXPECT_EQ(FOUR_CC, "DIVX");  // the list's first item, from the dialog's creation on
    RESULT_WIDTH = 720, RESULT_HEIGHT = 576;
    const QLocale saved = UserLocale();
    SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
    NORMAL = 1.5;
    // Choosing an item sets FOUR_CC at once, before the dialog is shown.
    Form5->ComboBox1->setCurrentIndex(2);
    EXPECT_EQ(FOUR_CC, "MJPG");
    EXPECT_TRUE(whileShown(Form5, [] { Form5->exec(); }, [] {
        EXPECT_EQ(Form5->Edit1->text(), "720");
        EXPECT_EQ(Form5->Edit2->text(), "576");
        EXPECT_EQ(Form5->Edit6->text(), "1,5");
        EXPECT_EQ(Form5->Edit3->text(), "2000");
        EXPECT_EQ(Form5->Edit4->text(), "128");
        EXPECT_EQ(Form5->ComboBox1->currentText(), "MJPG");
        Form5->BitBtn2->click();  // "Отмена"
    }));
    SetUserLocale(saved);
    EXPECT_FALSE(Form5->isVisible());
    EXPECT_FALSE(Form5->ComboBox1->isEditable());
}

// The height box still has the focus when BitBtn1Click runs, yet 450 reaches the file, so
// launching takes the boxes' text as it stands. Filter 2 adds ".mp4".
TEST_F(RenderDialogs, LaunchRewritesTheProjectWithTheResultCodecAndSizes) {
    const QString project = saveProject();  // the empty table
    Form5->show();
    QApplication::setActiveWindow(Form5);
    Form5->ComboBox1->setCurrentText("H264");
    typeSize(Form5->Edit1, "800");
    Form5->Edit2->setFocus();
    Form5->Edit2->setText("450");  // still in the box when "Запуск" is pressed
    saveAnswer = dir + "/out";
    saveFilter = 2;
    Form5->BitBtn1Click(Form5->BitBtn1);
    EXPECT_FALSE(Form5->isVisible());
    EXPECT_EQ(ResultFile, dir + "/out.mp4");
    TStringList lines;
    lines.LoadFromFile(project);
    ASSERT_EQ(lines.Count(), 9);
    EXPECT_EQ(lines[2], dir + "/out.mp4");
    EXPECT_EQ(lines[4], "H264");
    EXPECT_EQ(lines[6], "800");
    EXPECT_EQ(lines[7], "450");
    EXPECT_EQ(lines[8], "\t\t\t\t\t");  // the empty table's one blank key-point line
    EXPECT_EQ(Form2->ProjectName, project);
}

// With the save dialog cancelled, the dialog closes after one save dialog, and neither the project
// bytes nor ResultFile change.
TEST_F(RenderDialogs, CancelledResultDialogWritesNothing) {
    const QString project = saveProject();
    const QByteArray before = test::ReadBytes(project);
    ResultFile = "Result.avi";
    Form5->show();
    saveAnswer.clear();
    Form5->BitBtn1Click(Form5->BitBtn1);
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_FALSE(Form5->isVisible());
    EXPECT_EQ(test::ReadBytes(project), before);
    EXPECT_EQ(ResultFile, "Result.avi");
}

// ResultFile already takes the chosen name, ".avi" from the default filter 1, before the project
// write fails with one message.
TEST_F(RenderDialogs, UnwritableProjectKeepsTheDialogOpen) {
    Form2->ProjectName.clear();  // the save offered by "Обработать" was cancelled
    Form5->show();
    saveAnswer = dir + "/film";
    CallHandler([] { Form5->BitBtn1Click(Form5->BitBtn1); });
    EXPECT_EQ(test::TakeMessages().size(), 1);
    EXPECT_TRUE(Form5->isVisible());
    EXPECT_EQ(ResultFile, dir + "/film.avi");
    Form5->reject();
}

TEST_F(RenderDialogs, SettingsStorePathAndIniOnOkOnly) {
    FFMPEG = "/old/ffmpeg";
    NORMAL = 2;
    // Static, so the captureless hook can write it.
    static QString opened;
    SetShellOpenHook([](const UnicodeString &what) {
        opened = what;
        return true;
    });
    // "Выбрать" takes this answer and sets FFMPEG at once; closing with the close box writes
    // neither file.
    openAnswer = "/usr/bin/ffmpeg";
    EXPECT_TRUE(whileShown(Form4, [] { Form4->exec(); }, [this] {
        EXPECT_EQ(Form4->Edit1->text(), "/old/ffmpeg");
        Form4->BitBtn1->click();  // "Выбрать"
        Form4->BitBtn2->click();  // "Загрузить"
        Form4->reject();          // the close box
    }));
    EXPECT_EQ(openFilter, "ffmpeg|ffmpeg");
    EXPECT_EQ(opened, QString::fromLatin1(kFfmpegBuildsPage));
    EXPECT_EQ(FFMPEG, "/usr/bin/ffmpeg");  // chosen: in effect at once
    EXPECT_FALSE(QFileInfo::exists(dir + "/ffmpeg.path"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/Lensfold.ini"));

    // A path typed by hand reaches the file at once, and FFMPEG only at the next start.
    EXPECT_TRUE(whileShown(Form4, [] { Form4->exec(); }, [] {
        Form4->Edit1->setText("/opt/ff mpeg/ffmpeg");
        Form4->Button1->click();  // "OK"
    }));
    EXPECT_EQ(test::ReadBytes(dir + "/ffmpeg.path"), QByteArray("\xEF\xBB\xBF/opt/ff mpeg/ffmpeg\r\n"));
    EXPECT_EQ(test::ReadBytes(dir + "/Lensfold.ini"),
              QByteArray("[EFFECT]\r\nNORMAL=2\r\n\r\n[PATH]\r\nFFMPEG=/usr/bin/ffmpeg\r\n"));
    EXPECT_EQ(FFMPEG, "/usr/bin/ffmpeg");
    Form1->ReadSettings();
    EXPECT_EQ(FFMPEG, "/opt/ff mpeg/ffmpeg");
}

TEST_F(RenderDialogs, SettingsThatCannotBeWrittenStayOpen) {
    // A folder that does not exist, so "OK" cannot write the ini: one message, and the dialog
    // stays up.
    CurPath = dir + "/gone";
    Form4->show();
    CallHandler([] { Form4->Button1Click(Form4->Button1); });
    EXPECT_EQ(test::TakeMessages().size(), 1);
    EXPECT_TRUE(Form4->isVisible());
    EXPECT_FALSE(QFileInfo::exists(dir + "/gone/Lensfold.ini"));
    Form4->reject();
}

// "Запуск" with the real Lensbake beside the program: it renders the project into the result.
TEST_F(RenderDialogs, LaunchRendersWithLensbake) {
    ASSERT_TRUE(QFile::link(qEnvironmentVariable("BUNDLE_BIN_DIR") + "/Lensbake", dir + "/Lensbake"));
    const QString video = test::Video({.width = 320, .height = 240, .fps = 25, .seconds = 2});
    SourceFile = video;
    RESULT_WIDTH = 160, RESULT_HEIGHT = 120;
    // One key point at frame 25 is added before the project is saved; filter 5 gives ".mkv".
    CurTime = "0:00:01", CurFrame = 25, SCALE = 50, XX = 25, YY = 25, Effect = EffectLinear();
    AddPoint(table());
    saveProject();
    saveAnswer = dir + "/result";
    saveFilter = 5;
    Form5->show();
    Form5->BitBtn1Click(Form5->BitBtn1);
    const QString result = dir + "/result.mkv";
    // The render runs in a separate process; the test waits for its file, then counts frames: 2 s
    // at 25 fps gives 50.
    ASSERT_TRUE(test::WaitFor([&] { return QFileInfo::exists(result); }, 120s));
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                            "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", result});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), "mpeg4,160,120,50");
}

}  // namespace
}  // namespace lensfold
