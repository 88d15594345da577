#pragma once
// The request a later start of an instance hands to its running copy through the instance's
// 2000-byte shared block: UTF-16 little-endian units, at most 999 of them, then a NUL unit;
// whatever follows is a leftover of earlier requests and is never read. A block whose first
// unit is NUL holds no request.
#include <QStringList>
#include <cstddef>

#include "platform/kernel/KernelObjects.h"
#include "platform/text/UnicodeString.h"

namespace flipdeck {

constexpr std::size_t kHandOverBytes = 2000;
constexpr int kMaxRequestUnits = 999;

// The later start's arguments from the second on, joined by TAB, cut to 999 units.
UnicodeString BuildRequestText(const QStringList &arguments);
// Writes the text and its NUL unit at the start of the view (2 x (length + 1) bytes).
void WriteRequest(unsigned char *view, const UnicodeString &text);
// The text before the first NUL unit (all 1000 units when there is none); the block is left
// empty (NUL over its first unit).
UnicodeString TakeRequest(unsigned char *view);

struct HandOverRequest {
    UnicodeString group = QStringLiteral("Без разделения");
    UnicodeString path;
    UnicodeString speed = QStringLiteral("10");
    UnicodeString volume = QStringLiteral("50");
    UnicodeString position = QStringLiteral("0");
};
// Fields 0 to 4 of the TAB-separated text; an empty or missing field keeps its default, and a
// group "-" is the ungrouped group. The path is made clean (CleanFileName); a relative one stays
// relative, for the reader to refuse: it names no file of the copy's folder.
HandOverRequest ParseRequest(const UnicodeString &text);

// The instance's object names, through the one rule for unsafe names (SafeObjectName).
UnicodeString MutexName(const UnicodeString &instance);
UnicodeString BlockName(const UnicodeString &instance);
UnicodeString QueueName(const UnicodeString &instance);

// Writes the request into the instance's block when the block is empty; false when it cannot
// be opened or mapped, or still holds a request the running copy has not taken.
bool HandOverToRunningCopy(const UnicodeString &instance, const QStringList &arguments);

// How long a later start waits for the running copy to take a request from the block (the
// one before its own, then its own); the reader looks once a second.
constexpr int kTakeTimeoutMs = 10000;

enum class HandOver {
    NoRunningCopy,  // this start is to become the running copy
    Delivered,      // the running copy took the request
    NotTaken,       // a copy runs but did not take the request in time (nothing was left behind)
    Refused,        // a copy runs, and an argument holds what a request cannot carry (UnfitArgument)
};
// A start of the program: when a copy of the arguments' instance runs already, queues behind
// the other later starts of the instance, writes the request once the block is empty and waits
// until the running copy has taken it.
HandOver HandOverIfRunning(const QStringList &arguments, int takeTimeoutMs = kTakeTimeoutMs);

// Makes this start the running copy of the instance, or hands its request over to the one
// that runs, whatever the timing of other starts: the mutex is owned by exactly one start, and
// every other hands over to it. NoRunningCopy when this start now owns the instance (hMutex,
// and hDataBlock, the block made at once for the later starts to write to); it also says so
// when the instance's objects cannot be made (hMutex null), for the window to report.
HandOver ClaimOrHandOver(const QStringList &arguments, int takeTimeoutMs = kTakeTimeoutMs);
// What a later start says when its request was not taken.
UnicodeString NotTakenMessage(const UnicodeString &instance);

// The running copy: takes the request out of its block; empty when there is none or the block
// cannot be opened.
UnicodeString TakeHandedOverRequest(const UnicodeString &instance);

}  // namespace flipdeck
