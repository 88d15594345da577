#pragma once
// Where the exports keep their files beside the video: the picture folder with one GIF per
// scene, and the scene database.
#include "platform/text/UnicodeString.h"

// The folder of the video + "/" + its file name + ".images": /films/a.avi -> /films/a.avi.images.
UnicodeString PictureFolder(const UnicodeString &videoPath);

// The picture folder + "/" + start + "_" + length + ".gif", the texts as they stand in the
// table, except that a "/" in them becomes "_": a scene text is never a way into another folder.
UnicodeString SceneFileName(const UnicodeString &videoPath, const UnicodeString &start, const UnicodeString &length);

// The video's path + ".db".
UnicodeString SceneDatabaseName(const UnicodeString &videoPath);
