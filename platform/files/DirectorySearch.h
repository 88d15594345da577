#pragma once
// The directory search the programs were written against, on this host's file system.
//
// A pattern is a directory, "/" and a mask of "*" and "?" wildcards, matched without regard to
// case as the original platform does; "*.*" matches every name, with or without a dot. Names
// beginning with a dot are this host's hidden entries: no search returns them, nor "." and "..".
// Every name the folder holds is searched, by its bytes (FileNames.h), UTF-8 or not.
#include <vector>

#include "platform/text/UnicodeString.h"

// Entry attributes (the values the programs test).
constexpr int faDirectory = 0x10;
constexpr int faNormal = 0x80;  // asks for files only
constexpr int faSymLink = 0x400;  // the entry is a link (its other bits describe the target)

struct TSearchRec {
    UnicodeString Name;
    int Attr = 0;
};

// One search, closed when it goes out of scope. With faNormal it returns the files (links to
// files included); with faDirectory the files and the directories, the latter with faDirectory
// in their Attr. Entries come in the order the file system gives them, unsorted.
class DirectorySearch {
public:
    DirectorySearch(const UnicodeString &pattern, int attributes);
    // False when the search found nothing (a missing or unreadable directory included).
    bool Found() const { return next_ < entries_.size(); }
    // The next entry; false when there is none.
    bool Next(TSearchRec &rec);

private:
    std::vector<TSearchRec> entries_;
    std::size_t next_ = 0;
};

// Matches a name against a mask of "*" and "?" wildcards, without regard to case.
bool MatchesMask(const UnicodeString &name, const UnicodeString &mask);
