#pragma once
// Open-dialog filters written as "Name|patterns|Name|patterns" (patterns split by ";") in the
// file dialog's form "Name (patterns);;Name (patterns)".
#include "platform/text/UnicodeString.h"

namespace flipdeck {
UnicodeString PipeFilterToNameFilters(const UnicodeString &filter);
}
