// File names as bytes: every name comes back as exactly its bytes, valid UTF-8 reads as its
// text, and the shown and escaped forms are plain text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <fcntl.h>
#include <unistd.h>

#include "platform/files/FileNames.h"
#include "tests/support/test_videos.h"

namespace {
// UTF-8 as text, a byte-order mark at the start kept as the character it is.
QString utf8Text(const QByteArray &bytes) {
    return QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless)(bytes);
}
bool isPlainText(const QString &s) { return utf8Text(s.toUtf8()) == s; }

const struct {
    const char *what;
    QByteArray bytes;
    bool utf8;
} kNames[] = {
    {"valid UTF-8", "/films/caf\xc3\xa9 \xd1\x84.mp4", true},
    {"a character past U+FFFF whose low half looks like a kept byte", "\xf0\x9f\x92\x80.mkv", true},
    {"U+FFFD itself", "film\xef\xbf\xbd.mp4", true},
    {"a percent sign", "50%.mp4", true},
    {"a byte-order mark at the start and within", "\xef\xbb\xbf" "film\xef\xbb\xbf.mp4", true},
    {"Latin-1", "film\xe9.mp4", false},
    {"another Latin-1 byte in the same place", "film\xe8.mp4", false},
    {"Latin-1 beside a percent sign", "100%\xe9", false},
    {"a lone continuation byte", "\x80start", false},
    {"an overlong slash", "a\xc0\xaf" "b", false},
    {"an overlong three-byte slash", "a\xe0\x80\xaf" "b", false},
    {"an encoded high surrogate", "\xed\xa0\x80", false},
    {"the encoded unit that stands for the byte E9", "film\xed\xb3\xa9.mp4", false},
    {"past U+10FFFF", "\xf4\x90\x80\x80", false},
    {"a sequence cut at the end", "x\xe2\x82", false},
};
}  // namespace

TEST(FileNames, EveryNameComesBackAsItsBytes) {
    QSet<QString> texts;
    for (const auto &c : kNames) {
        SCOPED_TRACE(c.what);
        const QString name = FileNameFromBytes(c.bytes);
        EXPECT_EQ(FileNameBytes(name), c.bytes);
        EXPECT_FALSE(texts.contains(name)) << "two names read as one text";
        texts << name;
        EXPECT_EQ(HasForeignBytes(name), !c.utf8);

        const QString shown = ShownFileName(name);
        EXPECT_TRUE(isPlainText(shown));
        if (c.utf8) {
            EXPECT_EQ(name, utf8Text(c.bytes)) << "a valid name is the text it always was";
            EXPECT_EQ(shown, name);
        } else {
            EXPECT_TRUE(shown.contains(QChar::ReplacementCharacter));
        }

        const QString escaped = EscapedFileName(name);
        EXPECT_TRUE(isPlainText(escaped)) << escaped.toStdString();
        EXPECT_EQ(UnescapedFileName(escaped), std::optional<QString>(name));
    }
    EXPECT_EQ(ShownFileName(FileNameFromBytes("film\xe9.mp4")), QStringLiteral("film\uFFFD.mp4"));
    EXPECT_EQ(EscapedFileName(FileNameFromBytes("100%\xe9")), "100%25%E9");
    EXPECT_EQ(EscapedFileName(FileNameFromBytes("caf\xc3\xa9")), QStringLiteral("caf\u00e9")) << "valid characters stay";
    for (const char *bad : {"%", "%4", "%G1", "a%%"}) EXPECT_EQ(UnescapedFileName(bad), std::nullopt) << bad;
    // A lone unit that no bytes give (from a text made elsewhere) is written as U+FFFD.
    EXPECT_EQ(FileNameBytes(QString(QChar(0xD800)) + "x"), "\xef\xbf\xbdx");
}

// A folder and a file whose names are not UTF-8, made by their bytes: found by the name read
// from those bytes, also relative to a current folder of that kind, never by the shown name.
TEST(FileNames, FilesAreFoundByTheirBytes) {
    const QByteArray folder = QFile::encodeName(test::ScratchDir("file-names")) + "/dossier\xe9";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray file = folder + "/film\xe9.mp4";
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);

    const QString name = FileNameFromBytes(file);
    EXPECT_TRUE(IsExistingFile(name));
    EXPECT_TRUE(IsReadableFile(name));
    EXPECT_FALSE(IsExistingFile(ShownFileName(name)));
    EXPECT_FALSE(IsExistingFile(FileNameFromBytes(folder))) << "a folder is not a file";
    EXPECT_FALSE(IsExistingFile(name + QChar(u'\0')));
    ASSERT_EQ(::chmod(file.constData(), 0), 0);
    if (geteuid() != 0) {
        EXPECT_FALSE(IsReadableFile(name));
    }

    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(::chdir(folder.constData()), 0);
    const QString absolute = AbsoluteFileName(QStringLiteral("film.mp4"));
    EXPECT_EQ(::chdir(here), 0);
    EXPECT_EQ(FileNameBytes(absolute), folder + "/film.mp4");
    EXPECT_EQ(AbsoluteFileName(name), name);

    char *argv[] = {const_cast<char *>("program"), const_cast<char *>(file.constData()), nullptr};
    EXPECT_EQ(FileNameArguments(2, argv), QStringList{name});
}

// One file, one name: "." and ".." parts and doubled slashes go, and bytes that are not UTF-8
// stay the bytes they were, "." and "/" beside them included.
TEST(FileNames, ACleanNameHasNoDotParts) {
    const struct {
        QByteArray in, out;
    } cases[] = {
        {"/films/relB/./../relA/film.mp4", "/films/relA/film.mp4"},
        {"/films//a/../../b/", "/b"},
        {"/..", "/"},
        {"/../../x/..y", "/x/..y"},
        {"/d\xe9/./f\xe9..mp4", "/d\xe9/f\xe9..mp4"},
        {"/a\xe9.\xe8/../\xc0\xaf.", "/\xc0\xaf."},
        {"relative/./x", "relative/x"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(FileNameBytes(CleanFileName(FileNameFromBytes(c.in))), c.out);
    }
}
