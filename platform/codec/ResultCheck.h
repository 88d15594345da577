#pragma once
// A look at a file just written, as a player would open it: its streams' parameters read, a
// video stream, a decoder that takes every stream the library can decode, and a first picture.
#include <QString>

// What keeps the file from opening, in the library's words; empty when it opens.
QString WrittenFileProblem(const QString &path);
