/*
 * Tests the text helpers the programs share. TStringList writes a BOM followed by each line ended
 * with CRLF, and reads files with any line end, with or without that BOM. A missing file throws
 * EFOpenError, and a save that cannot create its file throws EFCreateError. FloatToStr, StrToFloat
 * and TryStrToFloat follow whatever locale SetUserLocale sets, and the float test puts the
 * previous locale back at its end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/text/Exceptions.h"
#include "platform/text/FloatText.h"
#include "platform/text/TStringList.h"
#include "tests/support/test_videos.h"

namespace {

// Uses EXPECT rather than ASSERT so the helper can return a value; a failed open records the
// failure and yields an empty array.
QByteArray readBytes(const QString &path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// ASSERT_TRUE here returns only from this void helper, not from the calling test.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(TStringList, SavesBomAndCrLfAfterEveryLine) {
    const QString dir = test::ScratchDir("stringlist-save");
    TStringList list;
    list.Add(QString::fromUtf8("Сцена"));
    list.Add("");
    list.Add("last");
    list.SaveToFile(dir + "/a.txt");
    // The empty second line shows as a bare CRLF between the other two, and the last line also
    // ends with CRLF.
    EXPECT_EQ(readBytes(dir + "/a.txt"), QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("Сцена").toUtf8() + "\r\n\r\nlast\r\n");
    TStringList empty;
    empty.SaveToFile(dir + "/empty.txt");
    // An empty list still writes the BOM, with no line end after it.
    EXPECT_EQ(readBytes(dir + "/empty.txt"), QByteArray("\xEF\xBB\xBF"));
}

TEST(TStringList, ReadsEveryLineEndWithOrWithoutBom) {
    const QString dir = test::ScratchDir("stringlist-load");
    // A final line end adds no empty line, so "a\nb" and "a\rb\r" both give two lines. A lone
    // "\r\n" gives one empty line, and a BOM alone gives none.
    const struct { QByteArray bytes; QStringList lines; } cases[] = {
        {"\xEF\xBB\xBF" "a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb\n\n", {"a", "", "b", ""}},
        {"", {}},
        {"\xEF\xBB\xBF", {}},
        {"\r\n", {""}},
    };
    for (const auto &c : cases) {
        writeBytes(dir + "/in.txt", c.bytes);
        TStringList list;
        list.LoadFromFile(dir + "/in.txt");
        EXPECT_EQ(list.lines(), c.lines) << c.bytes.toStdString();
    }
}

TEST(TStringList, MissingFileAndUnwritableFolderThrowAndKeepTheOldFile) {
    const QString dir = test::ScratchDir("stringlist-errors");
    TStringList list;
    EXPECT_THROW(list.LoadFromFile(dir + "/missing.txt"), EFOpenError);
    list.Add("x");
    EXPECT_THROW(list.SaveToFile(dir + "/no/such/folder/x.txt"), EFCreateError);
    // A failed replacement leaves the previous contents whole.
    writeBytes(dir + "/keep.txt", "old\r\n");
    // Leaves the owner read and execute rights but no write right, so replacing keep.txt has to
    // fail; the check below skips the case where the folder stays writable anyway.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(dir).isWritable()) {
        EXPECT_THROW(list.SaveToFile(dir + "/keep.txt"), EFCreateError);
        EXPECT_EQ(readBytes(dir + "/keep.txt"), QByteArray("old\r\n"));
    }
    // Gives write access back whichever way the branch went.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(FloatText, GeneralFormInTheUsersLocale) {
    // Saved so the locale can be restored at the end.
    const QLocale saved = UserLocale();
    SetUserLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct { double v; const char *text; } dotCases[] = {
        {0, "0"}, {12.34, "12.34"}, {12.5, "12.5"}, {7, "7"}, {25, "25"}, {29.97, "29.97"},
        {0.1, "0.1"}, {1.0 / 3, "0.333333333333333"}, {-2.5, "-2.5"}, {1e15, "1E15"}, {0.00001, "1E-5"},
        {0.0001, "0.0001"}, {123456789012345.0, "123456789012345"},
    };
    for (const auto &c : dotCases) EXPECT_EQ(FloatToStr(c.v), c.text) << c.v;
    SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(FloatToStr(2.5), "2,5");
    EXPECT_EQ(FloatToStr(29.97), "29,97");
    EXPECT_DOUBLE_EQ(StrToFloat("2,5"), 2.5);
    double v = 0;
    // Under the Russian locale a dot is not a decimal separator, so "2.5" is refused.
    EXPECT_FALSE(TryStrToFloat("2.5", v));
    EXPECT_FALSE(TryStrToFloat("abc", v));
    // StrToFloat throws on empty text, where TryStrToFloat would return false.
    EXPECT_THROW(StrToFloat(""), EConvertError);
    SetUserLocale(saved);
}

TEST(FloatText, IntegerTexts) {
    // Spaces around the digits are accepted.
    EXPECT_EQ(StrToInt(" 42 "), 42);
    EXPECT_EQ(StrToInt("-7"), -7);
    EXPECT_EQ(StrToIntDef("x", 10), 10);
    EXPECT_THROW(StrToInt("1.5"), EConvertError);
}

}  // namespace
