#pragma once
// Whole-tree operations of the desktop shell. None shows a window or asks a question; each
// returns whether it did its work, which callers may read or not.
//
// Every entry is taken by its name's bytes (FileNames.h), whatever they are, and by its kind:
// files are copied with their holes kept, folders with their content, links as links, FIFOs
// made anew (never opened, so nothing waits for a writer); sockets and devices are not copied
// or moved to another file system, and the call that meets one returns false. No call waits on
// an entry.
#include "platform/text/UnicodeString.h"

// Moves a file or directory into the desktop's trash, from which the user can restore it: the
// home trash under the user's data folder (made, private, when missing), or for an item on
// another file system the trash at that file system's top. False when the item is missing or
// no trash could take it; the item then stays where it is.
bool MoveTreeToTrash(const UnicodeString &path);

// Moves a file or directory to target; when target is an existing directory it goes inside it
// under its own name. A name already taken there gives the moved item a new one ("name (2)",
// "name (3)", ...). Missing folders above the place are created. Across file systems the tree
// is copied as CopyTree does (modes and times kept), and each item removed from the source once
// its copy is seen to be whole; what could not be moved stays whole in the source, with the
// folders that hold it, and the result is false.
bool MoveTree(const UnicodeString &source, const UnicodeString &target);

// Copies a file or directory to target, into it when target is an existing directory; folders
// are merged and existing files replaced. Every item keeps its mode and its times. Links are
// copied as links, so a link to a folder above never makes the copy endless. False when
// anything was not copied; the rest is copied all the same.
bool CopyTree(const UnicodeString &source, const UnicodeString &target);
