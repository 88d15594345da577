#pragma once
// File-dialog filters as the class library writes them, "Name|*.a;*.b|Name|*.*", in the form
// Qt's file dialog takes, one "Name (*.a *.b)" per pair. "*.*" means every file there, also one
// without an extension, so it becomes "*". A name that already shows its patterns in brackets
// keeps its text.
#include <QStringList>

#include "platform/text/UnicodeString.h"

QStringList FileDialogFilters(const UnicodeString &filter);
