// Decimal-seconds texts, the scene-type outline and coordinates from map links.
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>

#include "platform/media/FrameGrid.h"
#include "platform/text/FloatText.h"
#include "scenes/DecimalSeconds.h"
#include "scenes/MapLink.h"
#include "scenes/SceneTypeList.h"
#include "tests/support/test_videos.h"

namespace {

class DecimalCommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = UserLocale();
        SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void TearDown() override { SetUserLocale(saved_); }
    QLocale saved_;
};

TEST_F(DecimalCommaLocale, PositionsBecomeHundredthsWrittenWithADot) {
    ASSERT_EQ(FloatToStr(2.5), QStringLiteral("2,5"));  // the locale really writes a comma
    const struct {
        std::int64_t mediaTime;
        const char *text;
    } cases[] = {
        {123456000, "12.34"},  // 12.3456 s: truncated, not rounded
        {125000000, "12.5"},
        {70000000, "7"},
        {0, "0"},
        {99999, "0"},           // under one hundredth
        {36000000000LL, "3600"},
        {123456789012LL, "12345.67"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecimalSecondsText(HundredthsOfMediaTime(c.mediaTime)), QString::fromLatin1(c.text))
            << c.mediaTime;
}

TEST_F(DecimalCommaLocale, StartTextsReadTheirLeadingNumberWithADot) {
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"12.34", 12.34}, {"", 0}, {"abc", 0}, {" 7.5 с", 7.5}, {"-3", -3}, {"1,5", 1},
        {".5", 0.5},      {"+2.", 2}, {"1e2", 100}, {"1e", 1}, {"-", 0}, {"\t0.99", 0.99},
        // Out of range as the C runtime reads it: too small is 0, too large an infinity.
        {"7E-874", 0}, {"-7e-874", 0}, {"1e-310", 1e-310}, {"1e309", HUGE_VAL}, {"-1e309", -HUGE_VAL},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(DecimalSecondsValue(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(Truncation, SaturatesInsteadOfOverflowing) {
    EXPECT_EQ(TruncToInt32(-0.99), 0);
    EXPECT_EQ(TruncToInt32(98.9999), 98);
    EXPECT_EQ(TruncToInt32(1e20), INT32_MAX);
    EXPECT_EQ(TruncToInt32(-1e20), INT32_MIN);
    EXPECT_EQ(TruncToInt64(DecimalSecondsValue(QStringLiteral("1e400")) * 1e7), INT64_MAX);
}

TEST(SceneStart, NamesThePictureShownWhereNachaloTookIt) {
    // Paused on each frame of a minute, "Начало" keeps the position's hundredths: the GIF
    // export must ask for that frame again, also where the frame starts between two hundredths
    // (at 24 a second frame 5 starts at 0.2083 s and is taken as "0.2") or the text reads a
    // hair below the frame's start (25 x 10.2 is 254.99999999999997 in doubles).
    for (const double rate : {24000.0 / 1001, 24.0, 25.0, 30000.0 / 1001, 30.0}) {
        const media::FrameGrid grid(rate);
        std::vector<std::int64_t> wrong;
        for (std::int64_t frame = 0; frame / rate < 60; ++frame) {
            const QString start = DecimalSecondsText(HundredthsOfMediaTime(grid.PositionOf(frame)));
            if (FrameOfSceneSeconds(DecimalSecondsValue(start), rate) != frame) wrong.push_back(frame);
        }
        EXPECT_TRUE(wrong.empty()) << rate << " a second: " << wrong.size() << " frames, the first "
                                   << (wrong.empty() ? -1 : wrong.front());
    }
    // Between frame starts a time names the frame shown there; before the film, none of it.
    EXPECT_EQ(FrameOfSceneSeconds(10.21, 25), 255);
    EXPECT_EQ(FrameOfSceneSeconds(10.19, 25), 254);
    EXPECT_EQ(FrameOfSceneSeconds(0.05, 24), 1);
    EXPECT_LT(FrameOfSceneSeconds(-0.5, 25), 0);
    EXPECT_EQ(FrameOfSceneSeconds(1e300, 25), INT64_MAX);
}

// A type block, a repeated type, an empty line inside a block, a subtype name used under two
// types, and a third-level line with three TABs.
const QStringList kOutline = {
    QStringLiteral("Диалог"),        QStringLiteral("\tСпор"),
    QStringLiteral("\t\tСсора"),     QStringLiteral("\t\t\tС дракой"),
    QStringLiteral("\tБеседа"),      QStringLiteral("\t\tДеловая"),
    QStringLiteral(""),              QStringLiteral("\tПосле пустой строки"),
    QStringLiteral(" Действие\tбыстрое"), QStringLiteral("\tПогоня"),
    QStringLiteral("\t\tПешая"),     QStringLiteral("Диалог"),
    QStringLiteral("\tДругой"),      QStringLiteral("Финал"),
    QStringLiteral("\tСпор"),        QStringLiteral("\t\tЧужая ссора"),
    QStringLiteral("\t"),            QStringLiteral("\t\t"),
};

TEST(SceneTypeList, TypesAreTheLinesWithoutLeadingTab) {
    EXPECT_EQ(SceneTypes(kOutline),
              (QStringList{QStringLiteral("Диалог"), QStringLiteral(" Действие\tбыстрое"),
                           QStringLiteral("Диалог"), QStringLiteral("Финал")}));
}

TEST(SceneTypeList, SubtypesComeFromTheFirstBlockOfTheType) {
    // The third level is skipped and the empty line ends the block.
    EXPECT_EQ(SceneSubtypes(kOutline, QStringLiteral("Диалог")),
              (QStringList{QStringLiteral("Спор"), QStringLiteral("Беседа")}));
    EXPECT_EQ(SceneSubtypes(kOutline, QStringLiteral(" Действие\tбыстрое")),
              QStringList{QStringLiteral("Погоня")});
    // A lone TAB gives an empty name, which is not listed.
    EXPECT_EQ(SceneSubtypes(kOutline, QStringLiteral("Финал")), QStringList{QStringLiteral("Спор")});
    EXPECT_TRUE(SceneSubtypes(kOutline, QStringLiteral("диалог")).isEmpty());
}

TEST(SceneTypeList, ThirdLevelComesFromTheFirstSubtypeLineInTheWholeList) {
    EXPECT_EQ(SceneThirdLevelTypes(kOutline, QStringLiteral("Спор")),
              (QStringList{QStringLiteral("Ссора"), QStringLiteral("\tС дракой")}));
    EXPECT_EQ(SceneThirdLevelTypes(kOutline, QStringLiteral("Погоня")), QStringList{QStringLiteral("Пешая")});
    EXPECT_TRUE(SceneThirdLevelTypes(kOutline, QStringLiteral("Другой")).isEmpty());
    EXPECT_TRUE(SceneThirdLevelTypes(kOutline, QStringLiteral("Нет такого")).isEmpty());
}

TEST(MapLink, CoordinatesByTheFirstMatchingLinkForm) {
    const struct {
        const char *link;
        bool found;
        const char *latitude;
        const char *longitude;
    } cases[] = {
        // Directions: the second point.
        {"https://www.google.com/maps/dir/55.7558,37.6173/59.9343,30.3351/@57.5,33.9,6z/data=!4m2!4m1!3e0",
         true, "59.9343", "30.3351"},
        {"https://www.google.ru/maps/place/%D0%9A%D1%80%D0%B5%D0%BC%D0%BB%D1%8C/@55.7520233,37.6174994,17z/data=!3m1",
         true, "55.7520233", "37.6174994"},
        // A Google link without a centre empties both boxes.
        {"https://www.google.com/maps/search/кафе+рядом", true, "", ""},
        {"https://www.openstreetmap.org/#map=15/55.75200/37.61750", true, "55.75200", "37.61750"},
        {"https://www.openstreetmap.org/?mlat=55.7&mlon=37.6#map=12/55.7000/37.6000&layers=H", true, "55.7000", "37.6000"},
        {"https://www.openstreetmap.org/note/new?lat=12.5&lon=34.25", true, "12.5", "34.25"},
        // Yandex gives the longitude first.
        {"https://yandex.ru/maps/213/moscow/?ll=37.617635%2C55.755814&z=10", true, "55.755814", "37.617635"},
        // OpenStreetMap without a view or point goes on to the Yandex form, and matches nothing.
        {"https://www.openstreetmap.org/way/4081582", false, "", ""},
        {"https://www.bing.com/maps?cp=55.75~37.61&lvl=11", false, "", ""},
        {"", false, "", ""},
        // The tests are case-sensitive.
        {"https://www.Google.com/maps/@1,2,3z", false, "", ""},
    };
    for (const auto &c : cases) {
        MapCoordinates point{QStringLiteral("old"), QStringLiteral("old")};
        ASSERT_EQ(CoordinatesFromMapLink(QString::fromUtf8(c.link), point), c.found) << c.link;
        if (!c.found) continue;
        EXPECT_EQ(point.latitude, QString::fromUtf8(c.latitude)) << c.link;
        EXPECT_EQ(point.longitude, QString::fromUtf8(c.longitude)) << c.link;
    }
}

}  // namespace
