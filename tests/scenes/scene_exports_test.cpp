// The GIF and SQLite exports through their windows, with the real Stillpump reading frames of
// a generated video whose frames show their own number.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <sqlite3.h>

#include "platform/ui/TOpenDialog.h"
#include "platform/ui/TStatusBar.h"
#include "platform/ui/TStringGrid.h"
#include "scenes/DatabaseExportWindow.h"
#include "scenes/FrameReader.h"
#include "scenes/GifExportWindow.h"
#include "scenes/Globals.h"
#include "scenes/MainWindow.h"
#include "scenes/ScenePictures.h"
#include "scenes/SceneTable.h"
#include "tests/support/gif_frames.h"
#include "tests/support/test_videos.h"

using namespace episodra;

namespace {

constexpr int kWidth = 320, kHeight = 240;  // the crop is the left 240 x 240 square

// The number a GIF frame shows: the video's frames carry bit i as a black or white column
// W/16 wide (lowest bit at the left); the left square of H x H holds the first H/(W/16) of
// them, scaled to 200 wide.
int NumberInGifFrame(const test::GifFrame &f) {
    const double column = 200.0 * (kWidth / 16.0) / kHeight;
    int number = 0;
    for (int bit = 0; (bit + 1) * column <= 200.0; ++bit) {
        const int x = int((bit + 0.5) * column), y = 100;
        const std::uint8_t *p = &f.rgb[(std::size_t(y) * 200 + x) * 3];
        if (p[0] + p[1] + p[2] > 3 * 128) number |= 1 << bit;
    }
    return number;
}

std::vector<int> NumbersIn(const QString &gif) {
    const test::DecodedGif decoded = test::DecodeGif(gif);
    EXPECT_TRUE(decoded.ok) << gif.toStdString() << ": " << decoded.error.toStdString();
    std::vector<int> numbers;
    for (const test::GifFrame &f : decoded.frames) numbers.push_back(NumberInGifFrame(f));
    return numbers;
}

// The windows are made once for the program, as Episodra makes them: the GIF export window
// starts the one Stillpump of this process.
class Windows : public ::testing::Environment {
public:
    void SetUp() override {
        Form1 = new TForm1();
        Form1->Timer1->stop();
        Form1->Timer2->stop();
        CurPath = qEnvironmentVariable("BUNDLE_BIN_DIR");
        Form3 = new TForm3(Form1);
        Form4 = new TForm4(Form1);
        Form5 = new TForm5(Form1);
    }
    void TearDown() override {
        delete Form1;
        Form1 = nullptr;
    }
};
const auto *const kWindows = ::testing::AddGlobalTestEnvironment(new Windows);

class SceneExports : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FR && FR->DataView) << "Stillpump did not start";
        dir_ = test::ScratchDir(QStringLiteral("scene_exports_") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        test::VideoSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.numbered = true;
        spec.audioCodec.clear();
        video_ = dir_ + QStringLiteral("/фильм & <сцены>.mp4");
        ASSERT_TRUE(QFile::copy(test::Video(spec), video_));
        Form1->OpenDialog1->FileName = video_;
        OPENED = true;
        Form4->SetRadioGroup1ItemIndex(0);
        test::TakeMessages();
    }
    void TearDown() override {
        Form4->hide();
        Form5->hide();
        OPENED = false;
    }

    void SetScenes(const std::vector<std::pair<QString, QString>> &scenes) {
        TStringGrid *grid = Form3->StringGrid1;
        grid->SetRowCount(int(scenes.size()) + 1);
        for (int r = 0; r < int(scenes.size()); ++r) {
            for (int c = 0; c < 13; ++c) grid->SetCell(c, r + 1, QString());
            grid->SetCell(0, r + 1, QString::number(r + 1));
            grid->SetCell(1, r + 1, scenes[r].first);
            grid->SetCell(2, r + 1, scenes[r].second);
            grid->SetCell(6, r + 1, QStringLiteral("Сцена <%1> & \"кавычки\"").arg(r + 1));
        }
    }

    // Runs the GIF export as the user does: show the window, press the start button, wait
    // for the end.
    void ExportGifs() {
        Form4->show();
        ASSERT_TRUE(Form4->BitBtn1->isEnabled());
        Form4->BitBtn1->click();
        ASSERT_TRUE(test::WaitFor([] { return !Form4->Timer1->isActive(); }, std::chrono::minutes(3)));
    }

    QString Gif(const QString &start, const QString &length) const { return SceneFileName(video_, start, length); }

    QString dir_, video_;
};

TEST_F(SceneExports, EveryScenesFramesAtItsSecondsWithLoopAndDelay) {
    SetScenes({{"1", "3"}, {"2.5", "2.5"}, {"8", "0.5"}, {"4.6", "2"}});
    ExportGifs();
    EXPECT_EQ(test::TakeMessages(), QStringList{"Экспорт завершён"});
    EXPECT_FALSE(Form4->isVisible());
    EXPECT_FALSE(FR->Opened);
    EXPECT_EQ(Form4->windowTitle(), "Экспорт изображений сцен: 4 из 4");
    EXPECT_EQ(Form4->ProgressBar1->value(), 4);
    EXPECT_EQ(Form4->ProgressBar1->maximum(), 4);
    EXPECT_EQ(PictureFolder(video_), video_ + ".images");

    const struct {
        QString start, length;
        std::vector<int> frames;  // the frames shown at the seconds start, start + 1, ...
    } expected[] = {{"1", "3", {25, 50, 75}}, {"2.5", "2.5", {62, 87, 112}}, {"8", "0.5", {200}},
                    // 4.6 x 25 is 114.99999999999999 in doubles: the picture on screen was 115
                    {"4.6", "2", {115, 140}}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.start.toStdString());
        const QString path = Gif(e.start, e.length);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        EXPECT_EQ(NumbersIn(path), e.frames);
        const test::DecodedGif decoded = test::DecodeGif(path);
        EXPECT_EQ(std::pair(decoded.width, decoded.height), std::pair(200, 200));
        for (std::size_t i = 0; i < decoded.frames.size(); ++i) {
            EXPECT_EQ(decoded.frames[i].delay, 25);
            EXPECT_EQ(decoded.frames[i].loopExtension, i == 0);
        }
        EXPECT_EQ(decoded.frames[0].loopCount, 0);
        EXPECT_EQ(QFile(path).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
    }
    EXPECT_EQ(QDir(PictureFolder(video_)).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST_F(SceneExports, KeepSkipsExistingGifsOverwriteMakesThemAgain) {
    SetScenes({{"1", "2"}, {"3", "1"}});
    QDir().mkpath(PictureFolder(video_));
    test::WriteBytes(Gif("1", "2"), "kept");
    ExportGifs();
    EXPECT_EQ(test::ReadBytes(Gif("1", "2")), QByteArray("kept"));
    EXPECT_EQ(NumbersIn(Gif("3", "1")), std::vector<int>{75});
    EXPECT_EQ(Form4->windowTitle(), "Экспорт изображений сцен: 2 из 2");
    test::TakeMessages();

    // A second run starts again at row 1, after closing the video in Stillpump.
    Form4->SetRadioGroup1ItemIndex(1);
    ExportGifs();
    EXPECT_EQ(NumbersIn(Gif("1", "2")), (std::vector<int>{25, 50}));
    EXPECT_EQ(test::TakeMessages(), QStringList{"Экспорт завершён"});
}

TEST_F(SceneExports, OddScenesGiveWhatTheirNumbersSayAndTheExportGoesOn) {
    // The video runs 10 s (frames 0 to 249).
    SetScenes({{"", ""},              // empty row: _.gif without frames
               {"abc", "2"},          // not a number: from 0
               {"-1.5", "3"},         // before the film: only the seconds inside it
               {"1e300", "5"},        // far beyond the end: no frame
               {"20", "5"},           // beyond the end
               {"9.5", "3"},          // running past the end: the frames inside it
               {"0", "1e300"},        // huge length: the whole film, then the end
               {"5", "-2"},           // negative length: no frame
               {"<&>\"'", "1"},       // XML-special start: its file name as it stands
               {"../../x", "1"}});    // no way out of the picture folder
    ExportGifs();
    EXPECT_EQ(test::TakeMessages(), QStringList{"Экспорт завершён"});
    const struct {
        QString start, length;
        std::vector<int> frames;
    } expected[] = {
        {"", "", {}},
        {"abc", "2", {0, 25}},
        {"-1.5", "3", {12}},
        {"1e300", "5", {}},
        {"20", "5", {}},
        {"9.5", "3", {237}},
        {"0", "1e300", {0, 25, 50, 75, 100, 125, 150, 175, 200, 225}},
        {"5", "-2", {}},
        {"<&>\"'", "1", {0}},
        {"../../x", "1", {0}},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.start.toStdString());
        const QString path = Gif(e.start, e.length);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        if (e.frames.empty()) {
            // A GIF without frames still reads: one transparent frame of the screen's size.
            const test::DecodedGif decoded = test::DecodeGif(path);
            ASSERT_TRUE(decoded.ok);
            ASSERT_EQ(decoded.frames.size(), 1u);
            EXPECT_GE(decoded.frames[0].transparentIndex, 0);
        } else {
            EXPECT_EQ(NumbersIn(path), e.frames);
        }
    }
    EXPECT_TRUE(QFile::exists(PictureFolder(video_) + "/.._.._x_1.gif"));
}

TEST_F(SceneExports, CancelEndsBetweenScenes) {
    std::vector<std::pair<QString, QString>> many;
    for (int i = 0; i < 40; ++i) many.push_back({QString::number(i % 9), "1"});
    SetScenes(many);
    Form4->SetRadioGroup1ItemIndex(1);
    Form4->show();
    Form4->BitBtn1->click();
    EXPECT_FALSE(Form4->BitBtn1->isEnabled());
    ASSERT_TRUE(test::WaitFor([] { return SCENE > 2; }, std::chrono::minutes(1)));
    Form4->BitBtn3->click();
    EXPECT_FALSE(Form4->Timer1->isActive());
    EXPECT_FALSE(Form4->isVisible());
    EXPECT_FALSE(FR->Opened);
    EXPECT_EQ(test::TakeMessages(), QStringList{"Экспорт завершён"});
    const int done = Form4->ProgressBar1->value();
    EXPECT_LT(done, 40);
    test::Pump(std::chrono::milliseconds(300));
    EXPECT_EQ(Form4->ProgressBar1->value(), done);  // nothing goes on after the end

    // Shown again: a fresh start.
    Form4->show();
    EXPECT_TRUE(Form4->BitBtn1->isEnabled());
    EXPECT_EQ(Form4->ProgressBar1->value(), 0);
    EXPECT_EQ(Form4->windowTitle(), "Экспорт изображений сцен");
    Form4->BitBtn3->click();  // not running: just closes
    EXPECT_FALSE(Form4->isVisible());
    EXPECT_TRUE(test::TakeMessages().isEmpty());
}

TEST_F(SceneExports, VideoThatDoesNotOpenStartsNothing) {
    SetScenes({{"1", "1"}});
    Form1->OpenDialog1->FileName = dir_ + "/нет такого.mp4";
    Form4->show();
    Form4->BitBtn1->click();
    EXPECT_EQ(test::TakeMessages(), QStringList{"Ошибка открытия файла!"});
    EXPECT_FALSE(Form4->Timer1->isActive());
    EXPECT_TRUE(Form4->BitBtn1->isEnabled());
    EXPECT_TRUE(Form4->isVisible());
}

TEST_F(SceneExports, PictureFolderThatCannotBeMadeShowsTheErrorUntilCancelled) {
    SetScenes({{"1", "1"}, {"2", "1"}});
    test::WriteBytes(PictureFolder(video_), "a file where the folder should be");
    Form4->show();
    Form4->BitBtn1->click();
    QStringList shown;
    ASSERT_TRUE(test::WaitFor([&] { return !(shown += test::TakeMessages()).isEmpty(); }, std::chrono::minutes(1)));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("1_1.gif")) << shown[0].toStdString();
    // The tick that failed keeps the later ones from working; the window waits for "Отмена".
    test::Pump(std::chrono::milliseconds(400));
    EXPECT_TRUE(test::TakeMessages().isEmpty());
    EXPECT_TRUE(Form4->Timer1->isActive());
    Form4->BitBtn3->click();
    EXPECT_EQ(test::TakeMessages(), QStringList{"Экспорт завершён"});
    EXPECT_EQ(test::ReadBytes(PictureFolder(video_)), QByteArray("a file where the folder should be"));
}

// --- the database ---

struct StoredScene {
    int id;
    double position, length;
    QString title;
    QByteArray image;
    bool operator==(const StoredScene &) const = default;
};

std::vector<StoredScene> StoredScenes(const QString &path) {
    std::vector<StoredScene> rows;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, "select id, position, length, title, image from scenes order by id", -1, &s,
                           nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int(s, 0), sqlite3_column_double(s, 1), sqlite3_column_double(s, 2),
                            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 3))),
                            QByteArray(static_cast<const char *>(sqlite3_column_blob(s, 4)), sqlite3_column_bytes(s, 4))});
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

TEST_F(SceneExports, DatabaseHoldsTheScenesWithTheirGifs) {
    SetScenes({{"1", "2"}, {"3", "2"}, {"5", "1"}});
    ExportGifs();
    test::TakeMessages();
    QFile::remove(Gif("3", "2"));  // the second GIF is missing: the ids stay 1 and 2
    const QByteArray first = test::ReadBytes(Gif("1", "2")), third = test::ReadBytes(Gif("5", "1"));
    ASSERT_FALSE(first.isEmpty());

    Form5->show();
    Form5->BitBtn2->click();
    EXPECT_EQ(test::TakeMessages(), QStringList{"Экспорт завершён"});
    EXPECT_FALSE(Form5->isVisible());
    const std::vector<StoredScene> expected{{1, 1, 2, "Сцена <1> & \"кавычки\"", first},
                                            {2, 5, 1, "Сцена <3> & \"кавычки\"", third}};
    EXPECT_EQ(StoredScenes(video_ + ".db"), expected);

    // Twice: the same database.
    const QByteArray once = test::ReadBytes(video_ + ".db");
    Form5->show();
    Form5->BitBtn2->click();
    EXPECT_EQ(test::TakeMessages(), QStringList{"Экспорт завершён"});
    EXPECT_EQ(StoredScenes(video_ + ".db"), expected);
    EXPECT_EQ(test::ReadBytes(video_ + ".db").size(), once.size());
}

TEST_F(SceneExports, DatabaseBeforeAnyGifsAndInAFolderThatCannotBeWritten) {
    SetScenes({{"1", "2"}});
    Form5->show();
    Form5->BitBtn2->click();
    EXPECT_EQ(test::TakeMessages(), QStringList{"Экспорт завершён"});
    EXPECT_TRUE(StoredScenes(video_ + ".db").empty());
    EXPECT_TRUE(QFile::exists(video_ + ".db"));

    Form1->OpenDialog1->FileName = dir_ + "/нет папки/фильм.mp4";
    Form5->show();
    Form5->BitBtn2->click();
    EXPECT_EQ(test::TakeMessages(), QStringList{"Database connection error!"});
    EXPECT_TRUE(Form5->isVisible());  // the dialog stays open
    Form5->BitBtn3->click();
    EXPECT_FALSE(Form5->isVisible());
}

TEST_F(SceneExports, ReachedFromTheMenuAndFromTheDatabaseWindow) {
    SetScenes({{"1", "1"}});
    const auto closeWhenShown = [](QDialog *dialog, bool *seen) {
        QTimer::singleShot(0, dialog, [dialog, seen] {
            *seen = dialog->isVisible() && dialog->isModal();
            dialog->reject();
        });
    };
    bool gif = false, sqlite = false, fromSqlite = false;
    closeWhenShown(Form4, &gif);
    Form1->GIF1->trigger();
    EXPECT_TRUE(gif);
    EXPECT_EQ(Form1->GIF1->shortcut(), QKeySequence("Ctrl+G"));
    closeWhenShown(Form5, &sqlite);
    Form1->SQLite1->trigger();
    EXPECT_TRUE(sqlite);
    EXPECT_EQ(Form1->SQLite1->shortcut(), QKeySequence("Ctrl+L"));

    Form5->show();
    closeWhenShown(Form4, &fromSqlite);
    Form5->BitBtn1->click();
    EXPECT_TRUE(fromSqlite);
    EXPECT_TRUE(Form5->isVisible());
    Form5->hide();

    // Without an open video the items do nothing.
    OPENED = false;
    Form1->GIF1->trigger();
    Form1->SQLite1->trigger();
    EXPECT_FALSE(Form4->isVisible());
    EXPECT_FALSE(Form5->isVisible());
    EXPECT_TRUE(test::TakeMessages().isEmpty());
}

}  // namespace
