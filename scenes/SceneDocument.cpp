/*
 * Writes a video's scene table as an XML text of one "scene" element per row, and reads such a
 * text back into rows of twelve field texts. SceneDocumentLines builds the lines, and makeXMLtag
 * handles each field: it drops characters that XML 1.0 forbids and escapes the rest, so the output
 * can be parsed again. Reading is a chain the caller runs in order: ReadSceneDocumentBytes gets
 * the bytes, ParseSceneDocument checks them and builds the DOM, and ScenesOfDocument turns the DOM
 * into rows. Each failure after the file is found goes through rejectDocument as one Exception
 * naming the file and the reason.
 */
#include "scenes/SceneDocument.h"

#include <QFile>
#include <QFileInfo>

#include "platform/text/Exceptions.h"
#include "scenes/SceneBinding.h"

namespace episodra {

namespace {

// True for the code points XML 1.0 allows: TAB, LF, CR and everything from U+0020 up, except
// surrogates, U+FFFE and U+FFFF.
bool allowedInXml(char32_t c) {
    if (c < 0x20) return c == u'\t' || c == u'\n' || c == u'\r';
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// Drops what XML 1.0 forbids; surrogate pairs stay as they are.
UnicodeString withoutForbiddenCharacters(const UnicodeString &text) {
    UnicodeString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A high surrogate followed by a low one is copied as a pair and the index steps past
        // both; a surrogate without its partner falls through to allowedInXml and is dropped.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out.append(c);
            out.append(text[++i]);
        } else if (allowedInXml(c.unicode())) {
            out.append(c);
        }
    }
    return out;
}

// A parser's reason may quote the offending character itself; show it as a code instead.
UnicodeString printable(const UnicodeString &text) {
    UnicodeString out;
    for (const QChar c : text) {
        // Example: a reason quoting character 0x01 shows it as U+0001, padded to four hex digits
        // and upper-cased.
        if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() >= 0xFFFE)
            out += QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

// The first character that XML 1.0 forbids anywhere in a document, found before parsing: the
// parser's own reason for it does not show which character it is.
bool findForbiddenControl(const QByteArray &bytes, UnicodeString &reason) {
    int line = 1, column = 0;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        // Columns count characters, not bytes: "é" is two UTF-8 bytes but raises the column once,
        // because its second byte is a continuation byte.
        if ((b & 0xC0) != 0x80) ++column;  // UTF-8 continuation bytes are no new character
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') {
            reason = QStringLiteral("недопустимый символ U+%1 (строка %2, позиция %3)")
                         .arg(b, 4, 16, QLatin1Char('0')).arg(line).arg(column);
            return true;
        }
        // The newline was counted in the old line; the next character starts column 1 of the new
        // line.
        if (b == '\n') {
            ++line;
            column = 0;
        }
    }
    return false;
}

[[noreturn]] void rejectDocument(const UnicodeString &fileName, const UnicodeString &reason) {
    throw Exception(QStringLiteral("Файл сцен \"%1\" не прочитан: %2").arg(fileName, reason));
}

}  // namespace

const std::array<UnicodeString, kSceneFieldCount> &SceneElementNames() {
    static const std::array<UnicodeString, kSceneFieldCount> names = {
        QStringLiteral("position"), QStringLiteral("length"),   QStringLiteral("type"),
        QStringLiteral("subtype"),  QStringLiteral("lasttype"), QStringLiteral("title"),
        QStringLiteral("persons"),  QStringLiteral("place"),    QStringLiteral("time"),
        QStringLiteral("commemt"),  QStringLiteral("latitude"), QStringLiteral("longitude")};
    return names;
}

UnicodeString SceneDocumentPath(const UnicodeString &videoPath) {
    return videoPath + QStringLiteral(".scenes");
}

UnicodeString makeXMLtag(UnicodeString name, UnicodeString value) {
    value = withoutForbiddenCharacters(value);
    // Stripping comes first, so a value made only of forbidden characters is also written as an
    // empty element.
    if (value.isEmpty()) return u'<' + name + QStringLiteral("/>");
    // The ampersand is replaced before < and >; in the other order the & of "&lt;" would be
    // escaped again into "&amp;lt;".
    value.replace(u'&', QStringLiteral("&amp;"));
    value.replace(u'<', QStringLiteral("&lt;"));
    value.replace(u'>', QStringLiteral("&gt;"));
    return u'<' + name + u'>' + value + QStringLiteral("</") + name + u'>';
}

TStringList SceneDocumentLines(const std::vector<SceneFields> &scenes) {
    // Example: one scene gives 17 lines (declaration, <scenes>, <scene>, twelve field lines,
    // </scene>, </scenes>); no scenes gives three.
    TStringList lines;
    lines.Add(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    lines.Add(QStringLiteral("<scenes>"));
    const auto &names = SceneElementNames();
    for (const SceneFields &scene : scenes) {
        lines.Add(QStringLiteral("\t<scene>"));
        // Field c is written under element name c, so the file order is the column order 1 to 12.
        for (int c = 0; c < kSceneFieldCount; ++c)
            lines.Add(QStringLiteral("\t\t") + makeXMLtag(names[c], scene[c]));
        lines.Add(QStringLiteral("\t</scene>"));
    }
    lines.Add(QStringLiteral("</scenes>"));
    return lines;
}

void WriteSceneDocument(const UnicodeString &path, const std::vector<SceneFields> &scenes) {
    SceneDocumentLines(scenes).SaveToFile(path);
}

QDomDocument ParseSceneDocument(const QByteArray &bytes, const UnicodeString &fileName) {
    // A control character stops the read before the parser sees the bytes, so the message is the
    // byte scan's, with its line and column.
    if (UnicodeString control; findForbiddenControl(bytes, control)) rejectDocument(fileName, control);
    QDomDocument document;
    QString reason;
    int line = 0, column = 0;
    // Namespace processing is off; on failure the parser's reason is made printable and reported
    // with the parser's own line and column.
    if (!document.setContent(bytes, false, &reason, &line, &column)) {
        rejectDocument(fileName, QStringLiteral("%1 (строка %2, позиция %3)")
                                     .arg(printable(reason)).arg(line).arg(column));
    }
    return document;
}

std::vector<SceneFields> ScenesOfDocument(const QDomDocument &document, const UnicodeString &fileName) {
    const IXMLscenesTypePtr root = Getscenes(document);
    // A null root is reported as a root other than <scenes>, quoting the tag name that was
    // actually found.
    if (!root) {
        rejectDocument(fileName, QStringLiteral("корневой элемент <%1> вместо <scenes>")
                                     .arg(printable(document.documentElement().tagName())));
    }
    std::vector<SceneFields> scenes;
    scenes.reserve(root->Count());
    for (int i = 0; i < root->Count(); ++i) {
        const IXMLsceneTypePtr s = root->Get_scene(i);
        // The getters are listed in the order of columns 1 to 12, the same order as
        // SceneElementNames.
        scenes.push_back({s->Get_position(), s->Get_length(), s->Get_type(), s->Get_subtype(),
                          s->Get_lasttype(), s->Get_title(), s->Get_persons(), s->Get_place(),
                          s->Get_time(), s->Get_commemt(), s->Get_latitude(), s->Get_longitude()});
    }
    return scenes;
}

std::optional<QByteArray> ReadSceneDocumentBytes(const UnicodeString &path) {
    // A missing file is not an error; Open1Click then leaves its table as it is.
    if (!QFileInfo::exists(path)) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) rejectDocument(path, file.errorString());
    QByteArray bytes = file.readAll();
    // A read error after a successful open is checked separately, so a failed read is reported
    // rather than returned as short bytes.
    if (file.error() != QFileDevice::NoError) rejectDocument(path, file.errorString());
    return bytes;
}

}  // namespace episodra
