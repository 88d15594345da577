#pragma once
// Whole-tree operations of the desktop shell. None shows a window or asks a question; each
// returns whether it did its work, which callers may read or not.
#include "platform/text/UnicodeString.h"

// Moves a file or directory into the desktop's trash, from which the user can restore it: the
// home trash under the user's data folder (made, private, when missing), or for an item on
// another file system the trash at that file system's top. False when the item is missing or
// no trash could take it; the item then stays where it is.
bool MoveTreeToTrash(const UnicodeString &path);

// Moves a file or directory to target; when target is an existing directory it goes inside it
// under its own name. A name already taken there gives the moved item a new one ("name (2)",
// "name (3)", ...). Missing folders above the place are created. Across file systems the tree
// is copied as CopyTree does (modes and times kept), and the source removed once all arrived.
bool MoveTree(const UnicodeString &source, const UnicodeString &target);

// Copies a file or directory to target, into it when target is an existing directory; folders
// are merged and existing files replaced. Every item keeps its mode and its times. Links are
// copied as links, so a link to a folder above never makes the copy endless.
bool CopyTree(const UnicodeString &source, const UnicodeString &target);
