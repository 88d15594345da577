#pragma once
// A queue of processes waiting for their turn at something named, served one at a time in the
// order the processes started (the kernel's start times, then the process ids). A process is
// in the queue from joining until it leaves or ends, however it ends: a crashed member holds
// up nobody.
//
// Like the other named objects, the queue is private to the user (a folder in the user's
// runtime folder, mode 0700; its entries 0600).
#include <QByteArray>

#include "platform/text/UnicodeString.h"

class TurnQueue {
public:
    // Joins the queue of the name; Joined() is false when its folder cannot be used.
    explicit TurnQueue(const UnicodeString &name);
    ~TurnQueue();  // leaves
    TurnQueue(const TurnQueue &) = delete;
    TurnQueue &operator=(const TurnQueue &) = delete;

    bool Joined() const { return fd_ >= 0; }
    // True when no member that started before this process is still in the queue and no
    // other member has its turn; once true, it stays so until this member leaves.
    bool IsMyTurn() const;
    void Leave();

private:
    QByteArray folder_;
    QByteArray key_;  // this member's entry: start time and process id, as sortable digits
    int fd_ = -1;     // the entry, locked while this process is a member
    // The queue's folder, locked while this member has its turn: a member that started
    // earlier may join after a later one was given its turn, and must wait for it all the same.
    mutable int turnFd_ = -1;
};
