// The scene document: exact lines written, the reader's binding, round trips and rejected files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/text/Exceptions.h"
#include "scenes/SceneBinding.h"
#include "scenes/SceneDocument.h"
#include "tests/support/test_videos.h"

using namespace episodra;

namespace {

// Parsing and conversion are two stages, and both get the file name, because every rejection
// message has to quote it (see the rejection test).
std::vector<SceneFields> readBytes(const QByteArray &bytes, const QString &name = QStringLiteral("doc.scenes")) {
    return ScenesOfDocument(ParseSceneDocument(bytes, name), name);
}

// Fills cells in order from index 0, so fields({"3", "4"}) sets position and length and leaves
// every other cell as a default SceneFields has it; index 5 is title and index 11 is longitude,
// matching the element order the writer uses.
SceneFields fields(std::initializer_list<const char *> texts) {
    SceneFields f;
    int i = 0;
    for (const char *t : texts) f[i++] = QString::fromUtf8(t);
    return f;
}

// Only &, < and > are escaped and quotes stay raw; an empty value, or one whose characters are all
// dropped, becomes a self-closing tag.
TEST(SceneDocument, ElementTextsEscapeOnlyAmpersandAndAngleBrackets) {
    const struct {
        const char *value;
        const char *line;
    } cases[] = {
        {"", "<title/>"},
        {"12.5", "<title>12.5</title>"},
        {"a&b <c> \"d\" 'e' &amp;", "<title>a&amp;b &lt;c&gt; \"d\" 'e' &amp;amp;</title>"},
        {"Сцена\tс табом", "<title>Сцена\tс табом</title>"},
        // What XML 1.0 forbids is dropped, so the reader never meets it.
        {"a\x01" "b\x1f" "c\x0b", "<title>abc</title>"},
        {"\x02\x03", "<title/>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(makeXMLtag(QStringLiteral("title"), QString::fromUtf8(c.value)), QString::fromUtf8(c.line)) << c.value;
    // The noncharacter U+FFFF, a lone high surrogate and a lone low surrogate are all dropped, so
    // of the four units only "x" is left.
    EXPECT_EQ(makeXMLtag(QStringLiteral("t"), QString(QChar(0xFFFF)) + QChar(0xD800) + QStringLiteral("x") + QChar(0xDC00)),
              QStringLiteral("<t>x</t>"));
    // A valid surrogate pair is two UTF-16 units that must stay together, unlike the lone halves
    // above.
    const QString pair = QString::fromUtf8("\xF0\x9F\x8E\xAC");  // outside the basic plane
    EXPECT_EQ(makeXMLtag(QStringLiteral("t"), pair), QStringLiteral("<t>") + pair + QStringLiteral("</t>"));
}

// Seventeen lines: the mark and declaration, <scenes>, <scene>, twelve empty elements in a fixed
// order ("commemt" spelled as the writer spells it), </scene> and </scenes>, each ended with CR LF
// and indented by tabs.
TEST(SceneDocument, EmptyTableIsWrittenAsSeventeenLines) {
    const QString dir = test::ScratchDir(QStringLiteral("scene_doc_empty"));
    // The suffix is added to the whole video name, so its extension stays.
    const QString path = SceneDocumentPath(dir + QStringLiteral("/trip.avi"));
    ASSERT_EQ(path, dir + QStringLiteral("/trip.avi.scenes"));
    WriteSceneDocument(path, {SceneFields{}});
    QByteArray expected = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<scenes>\r\n\t<scene>\r\n";
    for (const char *name : {"position", "length", "type", "subtype", "lasttype", "title", "persons", "place",
                             "time", "commemt", "latitude", "longitude"})
        expected += QByteArray("\t\t<") + name + "/>\r\n";
    expected += "\t</scene>\r\n</scenes>\r\n";
    EXPECT_EQ(test::ReadBytes(path), expected);

    // The exact written bytes must read back as a single default scene, so empty elements give
    // empty cells.
    const auto back = readBytes(expected);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], SceneFields{});
}

// Tabs, a newline, spaces at the edges and markup characters must come back unchanged, so the
// reader neither trims nor normalises text.
TEST(SceneDocument, RoundTripKeepsRussianTextAndMarkupCharacters) {
    const std::vector<SceneFields> scenes = {
        fields({"0", "12.5", "Диалог", "Спор", "Ссора", "Ужин & <разговор> у \"Петровых\"",
                "Иван, Марья", "деревня Диканька", "лето 1953 года", "a >= b && c < d", "55.751244",
                "37.618423"}),
        fields({"3600.99", "", "Действие", "", "Пешая", "", "", "", "", "", "", ""}),
        fields({"7", "1", "Тип\tс табом", "  пробелы по краям  ", "x\ny", "", "", "", "", "", "-0.5", "1e3"}),
    };
    const QString dir = test::ScratchDir(QStringLiteral("scene_doc_round"));
    const QString path = dir + QStringLiteral("/фильм.mp4.scenes");
    WriteSceneDocument(path, scenes);
    const QByteArray bytes = test::ReadBytes(path);
    EXPECT_TRUE(bytes.contains("\t\t<title>Ужин &amp; &lt;разговор&gt; у \"Петровых\"</title>\r\n"));
    EXPECT_TRUE(bytes.contains("\t\t<position>0</position>\r\n"));
    EXPECT_EQ(readBytes(bytes, path), scenes);
}

// Writing drops the characters XML 1.0 forbids instead of failing, so "\x1b[0m2" reads back as
// "[0m2".
TEST(SceneDocument, ControlCharactersInCellsStillGiveAReadableDocument) {
    SceneFields dirty = fields({"1\x01", "\x1b[0m2", "тип\x7f", "", "", "\x00\x08\x0c", "", "", "", "", "", ""});
    // fromUtf8 stops at the NUL byte of a C string, so cell 5 is rebuilt with a real NUL and
    // backspace; both are dropped, leaving "ок".
    dirty[5] = QString(QChar(0)) + QChar(8) + QStringLiteral("ок");
    const QString path = test::ScratchDir(QStringLiteral("scene_doc_dirty")) + QStringLiteral("/v.scenes");
    WriteSceneDocument(path, {dirty});
    const auto back = readBytes(test::ReadBytes(path), path);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0][0], QStringLiteral("1"));
    EXPECT_EQ(back[0][1], QStringLiteral("[0m2"));
    EXPECT_EQ(back[0][2], QStringLiteral("тип\x7f"));  // DEL is allowed in XML 1.0
    EXPECT_EQ(back[0][5], QStringLiteral("ок"));
}

// Children are matched by name in any order, and unknown elements, comments and non-scene siblings
// are skipped; an element's text includes the text of nested elements ("<b>жирное</b> место" gives
// "жирное место"), and character references are resolved.
TEST(SceneDocument, ReaderFindsElementsWhereverTheyStand) {
    const QByteArray doc =
        "<?xml version=\"1.0\"?>\n"
        "<!-- written by hand -->\n"
        "<scenes>\n"
        "  <note>not a scene</note>\n"
        "  <scene>\n"
        "    <longitude>37.6</longitude><title>Второй &#x26; первый</title><extra>x</extra>\n"
        "    <position>5</position>\n"
        "    <type>Диалог</type><place><b>жирное</b> место</place><time></time>\n"
        "  </scene>\n"
        "  <group><scene><position>99</position></scene></group>\n"
        "  <scene><position>1.5</position><position>2.5</position></scene>\n"
        "</scenes>\n";
    const auto scenes = readBytes(doc);
    // The scene inside <group> is not a direct child of the root, so it is ignored.
    ASSERT_EQ(scenes.size(), 2u);  // only the root's own scene children
    EXPECT_EQ(scenes[0], fields({"5", "", "Диалог", "", "", "Второй & первый", "", "жирное место", "", "", "",
                                 "37.6"}));
    EXPECT_EQ(scenes[1][0], QStringLiteral("1.5"));  // the first of a repeated element
}

TEST(SceneDocument, RootWithoutScenesGivesNoScenes) {
    EXPECT_TRUE(readBytes("<scenes/>").empty());
    EXPECT_TRUE(readBytes("<scenes><other/></scenes>").empty());
}

// Every rejection throws Exception with the quoted path and a reason; for the raw U+0001 the
// column is counted from 1: <scenes> takes 8 characters, <scene> and <title> 7 each, "a" is the
// 23rd, so the control character is at 24.
TEST(SceneDocument, RejectedDocumentsNameTheFileAndTheReason) {
    const struct {
        const char *what;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"empty", "", "строка"},
        {"only a mark", "\xEF\xBB\xBF", "строка"},
        {"not closed", "<scenes><scene><title>a</title>", "строка"},
        {"not XML", "position;length\r\n1;2\r\n", "строка"},
        {"another root", "<?xml version=\"1.0\"?><movies><scene/></movies>", "<movies>"},
        {"raw control character", "<scenes><scene><title>a\x01</title></scene></scenes>", "U+0001 (строка 1, позиция 24)"},
        {"control character reference", "<scenes><scene><title>a&#1;</title></scene></scenes>", "строка"},
        {"bad UTF-8", "<scenes><scene><title>\xff\xfe</title></scene></scenes>", "строка"},
    };
    for (const auto &c : cases) {
        try {
            readBytes(c.bytes, QStringLiteral("/home/u/фильм.mp4.scenes"));
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message.contains(QStringLiteral("\"/home/u/фильм.mp4.scenes\""))) << c.what << e.what();
            EXPECT_TRUE(e.Message.contains(QString::fromUtf8(c.reason))) << c.what << ": " << e.what();
            // The message must hold no character below U+0020, so even the rejected control
            // character is not echoed into it.
            for (QChar ch : e.Message) EXPECT_GE(ch.unicode(), 0x20) << c.what;
        }
    }
}

// A missing file gives an empty optional instead of an error, but a directory that bears the name
// throws.
TEST(SceneDocument, MissingFileIsNoDocumentButAnUnreadableOneIsAnError) {
    const QString dir = test::ScratchDir(QStringLiteral("scene_doc_files"));
    EXPECT_FALSE(ReadSceneDocumentBytes(dir + QStringLiteral("/none.scenes")).has_value());
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("folder.scenes")));
    EXPECT_THROW(ReadSceneDocumentBytes(dir + QStringLiteral("/folder.scenes")), Exception);
}

// Both a missing folder and a directory in the way throw EFCreateError, and the directory is left
// as it was.
TEST(SceneDocument, WriteErrorsReachTheCaller) {
    const QString dir = test::ScratchDir(QStringLiteral("scene_doc_fail"));
    EXPECT_THROW(WriteSceneDocument(dir + QStringLiteral("/no/such/folder/v.scenes"), {}), EFCreateError);
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("taken.scenes")));
    EXPECT_THROW(WriteSceneDocument(dir + QStringLiteral("/taken.scenes"), {}), EFCreateError);
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/taken.scenes")).isDir());
}

// Insert(0) puts a scene in front of the existing one; a second Set_commemt replaces the first
// value; Get_scene past the end gives a null pointer; Delete(0) moves the later scene down to
// index 0.
TEST(SceneBinding, EditsThroughTheBindingReadBackThroughIt) {
    IXMLscenesTypePtr scenes = Newscenes();
    ASSERT_TRUE(scenes);
    scenes->Add()->Set_title(QStringLiteral("второй"));
    IXMLsceneTypePtr first = scenes->Insert(0);
    first->Set_position(QStringLiteral("1"));
    first->Set_commemt(QStringLiteral("a<b"));
    first->Set_commemt(QStringLiteral("c&d"));
    ASSERT_EQ(scenes->Count(), 2);
    EXPECT_EQ(scenes->Get_scene(0)->Get_commemt(), QStringLiteral("c&d"));
    EXPECT_EQ(scenes->Get_scene(1)->Get_title(), QStringLiteral("второй"));
    EXPECT_FALSE(scenes->Get_scene(2));
    scenes->Delete(0);
    EXPECT_EQ(scenes->Get_scene(0)->Get_title(), QStringLiteral("второй"));
    scenes->Clear();
    EXPECT_EQ(scenes->Count(), 0);

    const QString path = test::ScratchDir(QStringLiteral("scene_binding")) + QStringLiteral("/a.scenes");
    WriteSceneDocument(path, {fields({"3", "4"})});
    // Loadscenes reads the file WriteSceneDocument wrote, so both ends agree on element names.
    IXMLscenesTypePtr loaded = Loadscenes(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Get_scene(0)->Get_length(), QStringLiteral("4"));
    QDomDocument other;
    ASSERT_TRUE(other.setContent(QByteArray("<scene/>")));
    // A document whose root is <scene> and not <scenes> gives no binding.
    EXPECT_FALSE(Getscenes(other));
}

}  // namespace
