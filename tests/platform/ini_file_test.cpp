/*
 * Tests TIniFile on real files, checking both the values read and the exact bytes on disk. New
 * files get CRLF line ends, a blank line between sections, and floats written with the user
 * locale's decimal mark. Reading accepts a byte-order mark, comments, padding, any letter case and
 * quoted values. Writes edit the file in place, leave every untouched line's bytes alone, and
 * throw EFCreateError when the file cannot be made. LocaleGuard scopes the locale that float
 * reading and writing depend on.
 */
#include <gtest/gtest.h>

#include "platform/text/Exceptions.h"
#include "platform/text/FloatText.h"
#include "platform/text/IniFile.h"
#include "tests/support/test_videos.h"

namespace {

using test::ReadBytes;
using test::WriteBytes;

// Sets the user locale for its own lifetime and puts the saved one back when destroyed, so no test
// leaks its locale into the next. Nested guards restore in reverse order.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale &l) : saved_(UserLocale()) { SetUserLocale(l); }
    ~LocaleGuard() { SetUserLocale(saved_); }

private:
    QLocale saved_;
};

TEST(TIniFile, NewFileHasSectionsKeysAndLocaleFloats) {
    // The Russian locale uses a decimal comma, so 2.5 must be written as "2,5".
    LocaleGuard ru(QLocale(QLocale::Russian, QLocale::Russia));
    const QString path = test::ScratchDir("ini-new") + "/Lensfold.ini";
    {
        TIniFile ini(path);
        ini.WriteFloat("EFFECT", "NORMAL", 2.5);
        ini.WriteString("PATH", "FFMPEG", "/opt/ff mpeg/ffmpeg");
    }
    EXPECT_EQ(ReadBytes(path), QByteArray("[EFFECT]\r\nNORMAL=2,5\r\n\r\n[PATH]\r\nFFMPEG=/opt/ff mpeg/ffmpeg\r\n"));
    TIniFile back(path);
    EXPECT_DOUBLE_EQ(back.ReadFloat("EFFECT", "NORMAL", 2.0), 2.5);
    EXPECT_EQ(back.ReadString("path", "ffmpeg", ""), "/opt/ff mpeg/ffmpeg");  // names ignore case

    // The same file under a decimal point does not parse: the fallback is taken.
    LocaleGuard c(QLocale::c());
    // "2,5" does not parse under the C locale, so the fallback 2.0 is returned.
    EXPECT_DOUBLE_EQ(TIniFile(path).ReadFloat("EFFECT", "NORMAL", 2.0), 2.0);
}

TEST(TIniFile, ReadsWhatOtherEditorsWrote) {
    LocaleGuard c(QLocale::c());
    const QString path = test::ScratchDir("ini-read") + "/x.ini";
    // The file has a byte-order mark, LF line ends, spaces around the section name, key and value,
    // a bad number, an empty value, a value with '=' and ';', and quotes both matched and
    // unmatched.
    WriteBytes(path, "\xEF\xBB\xBF; comment\n[Other]\nNORMAL=9\n[ Effect ]\n  Normal = 1.5 \nbad=abc\n"
                     "empty=\nodd = a=b ; c\nquoted=\"/opt/my ffmpeg\" \nsingle='x'\nhalf=\"x\n");
    TIniFile ini(path);
    const struct { const char *section, *key, *text; } strings[] = {
        {"EFFECT", "NORMAL", "1.5"}, {"EFFECT", "odd", "a=b ; c"}, {"EFFECT", "empty", ""},
        {"EFFECT", "missing", "fallback"}, {"Nowhere", "NORMAL", "fallback"}, {"Other", "NORMAL", "9"},
        {"EFFECT", "quoted", "/opt/my ffmpeg"}, {"EFFECT", "single", "x"}, {"EFFECT", "half", "\"x"},
    };
    for (const auto &s : strings) EXPECT_EQ(ini.ReadString(s.section, s.key, "fallback"), s.text) << s.key;
    EXPECT_DOUBLE_EQ(ini.ReadFloat("EFFECT", "NORMAL", 2), 1.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("EFFECT", "bad", 2), 2);
    // An empty value is no number, so the fallback is taken.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("EFFECT", "empty", 2), 2);
    EXPECT_EQ(ini.ReadInteger("Other", "NORMAL", 0), 9);
    EXPECT_TRUE(ini.SectionExists("effect"));
    EXPECT_FALSE(ini.ValueExists("EFFECT", "FFMPEG"));
    // A missing file reads as empty instead of failing.
    EXPECT_DOUBLE_EQ(TIniFile(path + ".none").ReadFloat("EFFECT", "NORMAL", 2), 2);
}

TEST(TIniFile, WritesInPlaceAndKeepsEverythingElse) {
    const QString path = test::ScratchDir("ini-edit") + "/x.ini";
    WriteBytes(path, "; keep me\r\n[EFFECT]\r\nNORMAL=2\r\nother=1\r\n\r\n[PATH]\r\nX=y\r\n");
    TIniFile ini(path);
    // The match ignores letter case. The line keeps its key spelled as the file had it ("NORMAL").
    ini.WriteString("effect", "normal", "3");
    // A new key goes at the end of its section, before the blank line that ends it.
    ini.WriteString("EFFECT", "added", "v");
    ini.WriteString("PATH", "FFMPEG", "");
    EXPECT_EQ(ReadBytes(path), QByteArray("; keep me\r\n[EFFECT]\r\nNORMAL=3\r\nother=1\r\nadded=v\r\n\r\n"
                                          "[PATH]\r\nX=y\r\nFFMPEG=\r\n"));
}

TEST(TIniFile, WriteToAMissingFolderFails) {
    TIniFile nowhere(test::ScratchDir("ini-fail") + "/no/such/folder/x.ini");
    EXPECT_THROW(nowhere.WriteString("A", "b", "c"), EFCreateError);
}

}  // namespace

namespace {

// A file another program wrote in a single-byte code page: the lines no key changed keep their
// bytes, the mark and the line ends stay, and only the changed value is written anew.
TEST(TIniFile, ForeignBytesSurviveWhereNoKeyChanged) {
    const QString path = test::ScratchDir("ini-bytes") + "/x.ini";
    const QByteArray before("\xEF\xBB\xBF; \xCF\xF3\xF2\xFC\n[PATH]\nFFMPEG=/opt/\xEF\xF0\xEE\xE3/ffmpeg\n"
                            "[EFFECT]\nNORMAL=2\nlast=\xE9");
    WriteBytes(path, before);
    TIniFile ini(path);
    // Writing back the value just read must not change a single byte of the file.
    ini.WriteString("PATH", "FFMPEG", ini.ReadString("PATH", "FFMPEG", ""));  // the value read back
    EXPECT_EQ(ReadBytes(path), before);
    ini.WriteFloat("EFFECT", "NORMAL", 3);
    // The last line had no line end. One "\n" is added before the new line, matching the file's LF
    // ends.
    ini.WriteString("EFFECT", "added", "\xD0\xB4");  // a new line in UTF-8
    EXPECT_EQ(ReadBytes(path), QByteArray("\xEF\xBB\xBF; \xCF\xF3\xF2\xFC\n[PATH]\nFFMPEG=/opt/\xEF\xF0\xEE\xE3/ffmpeg\n"
                                          "[EFFECT]\nNORMAL=3\nlast=\xE9\nadded=\xD0\xB4\n"));
}

}  // namespace
