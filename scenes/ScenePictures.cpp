/*
 * Builds the paths of a video's picture folder, per-scene GIF files and scene database from the
 * video path.
 */
#include "scenes/ScenePictures.h"

#include <QFileInfo>

#include "toolkit/files/PathTexts.h"

UnicodeString PictureFolder(const UnicodeString &videoPath) {
    return QFileInfo(videoPath).path() + "/" + get_file_name(videoPath) + ".images";
}

namespace {
// Besides "/", a NUL character in a table text also becomes "_".
UnicodeString NamePart(UnicodeString text) { return text.replace(u'/', u'_').replace(QChar(0), u'_'); }
}  // namespace

UnicodeString SceneFileName(const UnicodeString &videoPath, const UnicodeString &start, const UnicodeString &length) {
    return PictureFolder(videoPath) + "/" + NamePart(start) + "_" + NamePart(length) + ".gif";
}

UnicodeString SceneDatabaseName(const UnicodeString &videoPath) { return videoPath + ".db"; }
