#pragma once
// Opening a file of the user's own whose name stands where other accounts may put names (a
// program folder open to everyone): what is read from it may be shown to others afterwards,
// so the name must not lead to a file of someone else's choosing.
//
// The name is followed part by part, every link looked at as it is before it is followed (no
// check and then a second look-up that another process could change in between). It is
// refused when it leads through a link owned by another account (root's count as the
// system's), or through any link that stands in a folder that others can write to and that is
// not the user's, or to a file in such a folder that is not the user's alone (another
// account's, or with a second name that someone else may have made).
#include "platform/text/UnicodeString.h"

enum class GuardedOpenResult { Opened, Missing, Refused, Failed };

struct GuardedFile {
    GuardedOpenResult result = GuardedOpenResult::Missing;
    int fd = -1;        // open for reading when Opened; the caller closes it
    UnicodeString why;  // when Refused or Failed: what stood in the way, as people read it
};

// Missing when no regular file stands at the name (links followed); Failed when the file that
// stands there cannot be opened.
GuardedFile OpenGuarded(const UnicodeString &name);
