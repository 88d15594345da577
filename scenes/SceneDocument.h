#pragma once
// The scene document beside a video: an XML file of the scene table's rows, one "scene" of
// twelve elements per row, written line by line and read back through an XML parser.
#include <QByteArray>
#include <QDomDocument>
#include <array>
#include <optional>
#include <vector>

#include "platform/text/TStringList.h"
#include "platform/text/UnicodeString.h"

namespace episodra {

// The texts of table columns 1 to 12 of one scene.
constexpr int kSceneFieldCount = 12;
using SceneFields = std::array<UnicodeString, kSceneFieldCount>;

// The element names of columns 1 to 12, in file order.
const std::array<UnicodeString, kSceneFieldCount> &SceneElementNames();

// The video's path with ".scenes" appended.
UnicodeString SceneDocumentPath(const UnicodeString &videoPath);

// "<name/>" for an empty value, else "<name>value</name>" with &, < and > escaped. Characters
// that XML 1.0 does not allow (control characters other than TAB, LF and CR, unpaired
// surrogates, U+FFFE and U+FFFF) are dropped, so that no reader rejects the document.
UnicodeString makeXMLtag(UnicodeString name, UnicodeString value);

// The document's lines, declaration first.
TStringList SceneDocumentLines(const std::vector<SceneFields> &scenes);

// Replaces the file whole (temporary file and rename). Throws EFCreateError.
void WriteSceneDocument(const UnicodeString &path, const std::vector<SceneFields> &scenes);

// Parses a document's bytes. Throws Exception naming the file and the reason when the text is
// not well-formed XML (an empty file included) or its root is not "scenes".
QDomDocument ParseSceneDocument(const QByteArray &bytes, const UnicodeString &fileName);
// The scenes of a parsed document, in document order. Throws Exception when the root is not
// "scenes".
std::vector<SceneFields> ScenesOfDocument(const QDomDocument &document, const UnicodeString &fileName);

// The file's bytes; std::nullopt when there is no such file. Throws Exception when it exists but
// cannot be read.
std::optional<QByteArray> ReadSceneDocumentBytes(const UnicodeString &path);

}  // namespace episodra
