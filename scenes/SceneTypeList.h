#pragma once
// The scene-type list: an outline of three levels made by leading TABs. A line without a
// leading TAB names a type, a line with one TAB a subtype of the type above it, a line with two
// TABs a third-level type of the subtype above it; an empty line ends the type's block.
#include <QStringList>

#include "platform/text/UnicodeString.h"

// The file of the list in the program directory.
UnicodeString SceneTypeListPath(const UnicodeString &programDirectory);

// Every type line, unchanged and in file order (repeated lines repeated).
QStringList SceneTypes(const QStringList &lines);

// The subtypes in the block of the first line equal to the type, TABs removed.
QStringList SceneSubtypes(const QStringList &lines, const UnicodeString &type);

// The third-level types under the first line of the whole list that is one TAB followed by the
// subtype, with every pair of adjacent TABs removed.
QStringList SceneThirdLevelTypes(const QStringList &lines, const UnicodeString &subtype);
