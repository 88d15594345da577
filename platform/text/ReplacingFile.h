#pragma once
// Files that are written beside their target and renamed over it only when complete, so the
// target is always either the previous complete file or the new complete one, whatever happens
// in between (a crash, a full disk, an error half way).
#include "platform/text/UnicodeString.h"

// A name in the target's folder that no other file has, for the new content to be written to:
// hidden, and carrying the writing process's id, ".<target>.<pid>.<random>.part". What a writer
// of the same target left there under such a name (the file, and what a database writes beside
// it, "-journal") is removed first when its process has ended: a killed writer's copy does not
// pile up, and a running writer's stays. A process id taken over by a later process keeps the
// leftover until that process ends too.
UnicodeString NameBeside(const UnicodeString &target);

// Makes the file at `written` (already flushed to disk) the file at `target`, replacing the old
// one in one step. Throws EFCreateError; `written` is removed then and the target is untouched.
void RenameOver(const UnicodeString &written, const UnicodeString &target);
