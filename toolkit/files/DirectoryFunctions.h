#pragma once
// Directory listings, whole-tree operations and file sizes on this host's file system.
//
// A listing line is the directory exactly as passed, "/", the entry's name (and CR LF in the
// text forms, so a non-empty listing text ends with one). Entries come in the order the file
// system gives them, a directory's files before its subdirectories, each subdirectory's own line
// (where asked for) right before its contents. Hidden entries (names beginning with a dot) are
// never listed; masks match without regard to case. Every name is listed, UTF-8 or not (a byte
// that is not is held as FileNames.h holds it). Links to directories are listed and entered as
// directories are, except a link that leads to a directory the listing is already in or to one
// above it, so that no link can make a listing endless, and a link to a directory that the
// listing has already entered through another link, so that folders linked to each other are
// listed once each way in, not in every order they can be reached in. Failure shows only as an
// empty text, a count of 0 or no lines added.
#include <cstdint>

#include "platform/text/TStringList.h"
#include "platform/text/UnicodeString.h"

// The files matching mask ("*.avi"); with recursive, those of every subdirectory too, and with
// withDirs also each subdirectory's own line (withDirs means nothing without recursive).
UnicodeString GetFilesFromDirectory(UnicodeString directory, UnicodeString mask, bool recursive,
                                    bool withDirs);
// The same entries added to the list, which is not cleared first.
void GetFilesFromDirectory(UnicodeString directory, UnicodeString mask, bool recursive,
                           bool withDirs, TStringList *list);

// The subdirectories, each followed by its own when recursive.
UnicodeString GetDirsFromDirectory(UnicodeString directory, bool recursive);
// The same in the list, which is cleared first (after one trailing "/" is taken off the
// directory); the result is the list's count.
int GetDirsFromDirectory(UnicodeString directory, bool recursive, TStringList *list);

// Files ending in .ogg, .mp3 or .wav (any case); subdirectories are not searched.
UnicodeString GetSoundFromDirectory(UnicodeString directory);
// Files ending in .jpg, .jpeg, .png or .gif (any case); not recursive.
UnicodeString GetPicturesFromDirectory(UnicodeString directory);
// The same in the list, which is cleared first; the result is the list's count.
int GetPicturesFromDirectory(UnicodeString directory, TStringList *list);

// Deletes a directory tree into the desktop's trash; true when no directory of that path exists
// afterwards (so also for a path that never existed).
bool DeleteDirectoryFull(UnicodeString directory);
// Moves a tree to target (into it when target is an existing directory, under a new name when
// the name is taken there); true when target exists as a directory afterwards and nothing of
// the source was left behind (a socket or a device is; see TreeOperations.h).
bool MoveDirectoryFull(UnicodeString source, UnicodeString target);
// Copies a tree to target (into it when target is an existing directory, replacing files);
// true when target exists as a directory afterwards and everything of the source was copied.
bool CopyDirectoryFull(UnicodeString source, UnicodeString target);

// The file's size in bytes; -1 when its status cannot be read (no such file, no access).
std::int64_t getFileSize(UnicodeString path);
