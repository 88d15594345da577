#pragma once
// Files that are written beside their target and renamed over it only when complete, so the
// target is always either the previous complete file or the new complete one, whatever happens
// in between (a crash, a kill, a full disk, an error half way).
//
// The new content goes to a hidden file in the target's folder, created exclusively and never
// through a link: a name planted there by someone else is never opened, and a link standing at
// the target is replaced by the file, not written through. The hidden name carries the writer's
// host and process id; each new write removes the hidden files of the target that the writer's
// own earlier processes left behind when they were killed (only files of this user, only of
// processes of this host that no longer exist).
#include <QByteArray>

#include "platform/text/UnicodeString.h"

class ReplacingFile {
public:
    // Creates the hidden file beside the target, with the usual mode, or the mode of the file
    // it replaces (the one a link at the target leads to). Throws EFCreateError.
    explicit ReplacingFile(const UnicodeString &target);
    // Removes the hidden file unless it was committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // The hidden file: its name and its open descriptor.
    const UnicodeString &Path() const { return path_; }
    int Descriptor() const { return fd_; }

    // Appends the bytes. Throws EFCreateError.
    void Write(const QByteArray &bytes);
    // Brings the content to the disk, renames the hidden file over the target and brings the
    // folder's entry to the disk. Throws EFCreateError; the target is then untouched and the
    // hidden file removed.
    void Commit();

private:
    [[noreturn]] void fail(const char *what);
    void discard();

    UnicodeString target_;
    UnicodeString path_;
    int fd_ = -1;
    bool done_ = false;
};

// Removes what killed writers of this host left beside the target: hidden files of the target
// whose process no longer exists, and the files their database engine kept beside them; and the
// hidden files of earlier versions, whose name carries no process, once no process has them
// open. Called by every new ReplacingFile.
void RemoveLeftoversBeside(const UnicodeString &target);
