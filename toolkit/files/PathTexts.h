#pragma once
// Text functions on Windows paths: the backslash is the separator (get_file_name also accepts
// the slash), positions count from 1, every comparison is exact. Nothing here touches the disk.
#include "platform/text/UnicodeString.h"

// The path with a final "\" (unchanged when it already ends with one).
UnicodeString addLastSlash(UnicodeString path);
// Only a drive-letter path ("C:...") is absolute; anything else is appended to the base.
UnicodeString getFullPath(UnicodeString path, UnicodeString base);
// The rest after base + "\" when the path starts with it, else the path unchanged.
UnicodeString getRelativePath(UnicodeString path, UnicodeString base);
int count_slashes(UnicodeString text);
// The name between the last two backslashes of a directory path ending with "\".
UnicodeString get_last_dir_name(UnicodeString dir);
// Before the last "\"; the whole text when there is none.
UnicodeString get_dir_name(UnicodeString path);
// After the last "\" or "/", whichever is later; the whole text when there is neither.
UnicodeString get_file_name(UnicodeString path);
// Before the last "." of the whole text; "" when there is none.
UnicodeString without_extension(UnicodeString path);
// From the last "." (included) to the end; "" when there is none.
UnicodeString get_extension(UnicodeString path);
