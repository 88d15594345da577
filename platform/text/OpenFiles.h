#pragma once
// Whether a file is still in use, for hidden files whose name does not say who wrote them: such
// a file is a gone writer's leftover only once no process has it open.
#include "platform/text/UnicodeString.h"

// True while a process of this user on this machine has the file open (its descriptors are
// looked through). Processes that cannot be looked into (another user's) are not counted; when
// the process table itself cannot be read, the file is taken as open.
bool SomeProcessHasOpen(const UnicodeString &path);
