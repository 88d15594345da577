#pragma once
// Named visual styles: our own style sheets, chosen by name at start-up.
#include <QStringList>

#include "platform/text/UnicodeString.h"

namespace TStyleManager {
// Applies the named style to the whole application. An unknown name shows the style
// manager's error message and returns false; the program goes on with the plain style.
bool TrySetStyle(const UnicodeString &name, bool showErrorDialog = true);
QStringList StyleNames();
UnicodeString ActiveStyleName();
}  // namespace TStyleManager
