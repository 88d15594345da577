#pragma once
// The start of Episodra's frame reader: the global client, its share name and Stillpump.
#include "platform/text/UnicodeString.h"

namespace episodra {

// "EPISODRA" and this copy's process number: two copies running at once each get their own
// Stillpump and blocks, so neither reads the other's frames.
UnicodeString FrameReaderShareName();

// Creates FR in place of the one made before, names it, points it at Stillpump in the program
// directory and runs it (waits while Stillpump comes up). Needs CurPath.
void StartFrameReader();

}  // namespace episodra
