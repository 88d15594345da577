// Feeds arbitrary bytes to the scene document reader: it must either give scenes or throw its
// Exception, and a document it accepts must survive being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/text/Exceptions.h"
#include "scenes/SceneDocument.h"

using namespace episodra;

namespace {

bool xmlSpaceOnly(const QString &text) {
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
    return true;
}

// What a value becomes when written and parsed again: line ends become LF, and a value of white
// space only is no text at all.
QString asParsedAgain(QString value) {
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    value.replace(u'\r', u'\n');
    return xmlSpaceOnly(value) ? QString() : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString name = QStringLiteral("fuzz.scenes");
    std::vector<SceneFields> scenes;
    try {
        scenes = ScenesOfDocument(ParseSceneDocument(bytes, name), name);
    } catch (const Exception &) {
        return 0;
    }
    // The writer's own output is always read back, to the same texts apart from what the
    // parser changes by rule (line ends, white-space-only values).
    const QByteArray written = SceneDocumentLines(scenes).Text().toUtf8();
    std::vector<SceneFields> again;
    try {
        again = ScenesOfDocument(ParseSceneDocument(written, name), name);
    } catch (const Exception &) {
        std::abort();
    }
    if (again.size() != scenes.size()) std::abort();
    for (std::size_t i = 0; i < scenes.size(); ++i)
        for (int c = 0; c < kSceneFieldCount; ++c)
            if (again[i][c] != asParsedAgain(scenes[i][c])) std::abort();
    return 0;
}
