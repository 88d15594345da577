#include "tabs/HandOver.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <cstdint>
#include <cstring>

#include "platform/files/FileNames.h"
#include "platform/kernel/TerminationSignal.h"
#include "platform/kernel/TurnQueue.h"

#include "tabs/CommandLine.h"
#include "tabs/Globals.h"
#include "toolkit/text/TextFunctions.h"

namespace flipdeck {

UnicodeString BuildRequestText(const QStringList &arguments) {
    UnicodeString text = arguments.size() >= 2 ? arguments.at(1) : UnicodeString();
    for (int i = 2; i < arguments.size(); ++i) text += u'\t' + arguments.at(i);
    if (text.size() > kMaxRequestUnits) text.truncate(kMaxRequestUnits);
    return text;
}

namespace {
// The first unit tells a reader in another process that a request stands: it is written last
// and cleared last, as one store, so that the reader never takes a request half written (the
// rest of the block still holds the one before it).
std::uint16_t *firstUnit(unsigned char *view) { return reinterpret_cast<std::uint16_t *>(view); }
std::uint16_t unitOf(char16_t u) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>(u >> 8)};
    std::uint16_t unit;
    std::memcpy(&unit, bytes, 2);
    return unit;
}
}  // namespace

void WriteRequest(unsigned char *view, const UnicodeString &text) {
    const int n = static_cast<int>(std::min<qsizetype>(text.size(), kMaxRequestUnits));
    for (int i = n; i >= 1; --i) {
        const char16_t u = i < n ? text[i].unicode() : 0;
        view[2 * i] = static_cast<unsigned char>(u & 0xFF);
        view[2 * i + 1] = static_cast<unsigned char>(u >> 8);
    }
    __atomic_store_n(firstUnit(view), unitOf(n > 0 ? text[0].unicode() : 0), __ATOMIC_RELEASE);
}

UnicodeString TakeRequest(unsigned char *view) {
    UnicodeString text;
    const std::uint16_t first = __atomic_load_n(firstUnit(view), __ATOMIC_ACQUIRE);
    if (first == 0) return text;
    unsigned char bytes[2];
    std::memcpy(bytes, &first, 2);
    text += QChar(static_cast<char16_t>(bytes[0] | (bytes[1] << 8)));
    for (std::size_t i = 1; i < kHandOverBytes / 2; ++i) {
        const char16_t u = static_cast<char16_t>(view[2 * i] | (view[2 * i + 1] << 8));
        if (u == 0) break;
        text += QChar(u);
    }
    __atomic_store_n(firstUnit(view), std::uint16_t(0), __ATOMIC_RELEASE);
    return text;
}

HandOverRequest ParseRequest(const UnicodeString &text) {
    HandOverRequest r;
    UnicodeString *fields[] = {&r.group, &r.path, &r.speed, &r.volume, &r.position};
    for (int i = 0; i < 5; ++i) {
        const UnicodeString f = getFieldFromString(i, text, QStringLiteral("\t"));
        if (!f.isEmpty()) *fields[i] = f;
    }
    if (r.group == u"-") r.group = kUngroupedName;
    // Any process of the user may write the block: the group is read as a shown name, and the
    // path as the name the system will see (a lone unit that no bytes give made U+FFFD).
    r.group = ShownFileName(r.group);
    r.path = CleanFileName(FileNameFromBytes(FileNameBytes(r.path)));
    return r;
}

UnicodeString MutexName(const UnicodeString &instance) { return QStringLiteral("FLIPDECK_") + instance; }
UnicodeString BlockName(const UnicodeString &instance) { return QStringLiteral("FLIPDECK_DATA_") + instance; }
UnicodeString QueueName(const UnicodeString &instance) { return QStringLiteral("FLIPDECK_QUEUE_") + instance; }

namespace {
// Runs the action on the instance's block mapped; false when it cannot be opened or mapped.
template <class F>
bool withBlock(const UnicodeString &instance, F action) {
    HANDLE block = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, BlockName(instance));
    if (!block) return false;
    auto *view = static_cast<unsigned char *>(MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, 0, kHandOverBytes));
    if (view) {
        action(view);
        UnmapViewOfFile(view);
    }
    CloseHandle(block);
    return view != nullptr;
}

bool holdsRequest(unsigned char *view) { return __atomic_load_n(firstUnit(view), __ATOMIC_ACQUIRE) != 0; }

bool blockIsEmpty(const UnicodeString &instance) {
    bool empty = false;
    return withBlock(instance, [&](unsigned char *view) { empty = !holdsRequest(view); }) && empty;
}

bool runningCopyExists(const UnicodeString &instance) {
    HANDLE mutex = OpenMutex(MUTEX_ALL_ACCESS, false, MutexName(instance));
    if (mutex) CloseHandle(mutex);
    return mutex != nullptr;
}

enum class Wait { Met, TimedOut, CopyGone, Ended };

// Waits until the condition holds, the deadline passes, the running copy ends or this process
// is asked to end.
template <class F>
Wait waitFor(const UnicodeString &instance, QDeadlineTimer deadline, F condition) {
    QElapsedTimer sinceCheck;
    sinceCheck.start();
    for (;;) {
        if (condition()) return Wait::Met;
        if (EndRequested()) return Wait::Ended;
        if (deadline.hasExpired()) return Wait::TimedOut;
        // The running copy may close meanwhile; then nobody will take anything.
        if (sinceCheck.elapsed() >= 250) {
            if (!runningCopyExists(instance)) return Wait::CopyGone;
            sinceCheck.restart();
        }
        Sleep(20);
    }
}

// A copy that ended before it took the request leaves the instance to the next start, this
// one perhaps: the caller tries again.
HandOver outcomeOf(Wait w) { return w == Wait::CopyGone ? HandOver::NoRunningCopy : HandOver::NotTaken; }
}  // namespace

bool HandOverToRunningCopy(const UnicodeString &instance, const QStringList &arguments) {
    bool written = false;
    withBlock(instance, [&](unsigned char *view) {
        if (holdsRequest(view)) return;
        WriteRequest(view, BuildRequestText(arguments));
        written = true;
    });
    return written;
}

HandOver HandOverIfRunning(const QStringList &arguments, int takeTimeoutMs) {
    const UnicodeString instance = ParseCommandLine(arguments).instance;
    if (!runningCopyExists(instance)) return HandOver::NoRunningCopy;
    // A TAB would move the fields of the request, a line end those of the tabs file.
    if (UnfitArgument(arguments)) return HandOver::Refused;
    // One later start at a time writes: the block holds one request, and the reader takes one a
    // second. The others wait their turn in the order they were started.
    TurnQueue queue(QueueName(instance));
    if (!queue.Joined()) return HandOver::NotTaken;
    if (const Wait w = waitFor(instance, QDeadlineTimer::Forever, [&] { return queue.IsMyTurn(); }); w != Wait::Met)
        return outcomeOf(w);
    // A request left by a start that gave up, or written by one outside the queue, is the
    // running copy's to take first.
    if (const Wait w = waitFor(instance, QDeadlineTimer(takeTimeoutMs), [&] { return blockIsEmpty(instance); }); w != Wait::Met)
        return outcomeOf(w);
    const UnicodeString text = BuildRequestText(arguments);
    if (!HandOverToRunningCopy(instance, arguments)) return HandOver::NotTaken;
    const Wait taken = waitFor(instance, QDeadlineTimer(takeTimeoutMs), [&] { return blockIsEmpty(instance); });
    if (taken == Wait::Met) return HandOver::Delivered;
    // Not taken: the request is withdrawn, so that a failure said is a failure done (and a
    // start that tries again does not send it twice).
    bool withdrawn = false;
    const bool blockStands = withBlock(instance, [&](unsigned char *view) {
        unsigned char mine[kHandOverBytes];
        std::memcpy(mine, view, kHandOverBytes);
        if (TakeRequest(mine) == text) {
            __atomic_store_n(firstUnit(view), std::uint16_t(0), __ATOMIC_RELEASE);
            withdrawn = true;
        }
    });
    // Gone from a block that stands: the copy took it as it ended.
    if (blockStands && !withdrawn && taken == Wait::CopyGone) return HandOver::Delivered;
    return outcomeOf(taken);
}

HandOver ClaimOrHandOver(const QStringList &arguments, int takeTimeoutMs) {
    const UnicodeString instance = ParseCommandLine(arguments).instance;
    // Each round either finds the copy that runs or makes this start the one; a round is lost
    // only to a copy that ended (or began) in between, so a few suffice.
    for (int round = 0; round < 100; ++round) {
        const HandOver h = HandOverIfRunning(arguments, takeTimeoutMs);
        if (h != HandOver::NoRunningCopy) return h;
        HANDLE mutex = CreateMutex(nullptr, true, MutexName(instance));
        if (!mutex) return HandOver::NoRunningCopy;
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            hMutex = mutex;
            // Made before anything else, for the starts that find the mutex to write to. A
            // block still held from the copy before keeps what it holds: a start that wrote
            // it is waiting for it to be taken, and this copy takes it.
            hDataBlock = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                           static_cast<DWORD>(kHandOverBytes), BlockName(instance));
            return HandOver::NoRunningCopy;
        }
        // Another start owns it since a moment ago: the request is for that one.
        CloseHandle(mutex);
        Sleep(10);
    }
    return HandOver::NotTaken;
}

UnicodeString NotTakenMessage(const UnicodeString &instance) {
    return QStringLiteral("Flipdeck [") + instance + QStringLiteral("] не принял запрос: запущенная копия не отвечает.");
}

UnicodeString TakeHandedOverRequest(const UnicodeString &instance) {
    UnicodeString text;
    withBlock(instance, [&](unsigned char *view) { text = TakeRequest(view); });
    return text;
}

}  // namespace flipdeck
