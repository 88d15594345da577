#pragma once
// Named kernel objects with the calling conventions the programs use: mutexes and shared memory
// blocks found by name, each reached through a handle that is closed on its own.
//
// Every object is private to the user who made it: names are scoped per user, and the files
// behind them are created with owner-only access (0600) in a folder only the user can enter.
// An object whose file belongs to another account, or is open to others, is refused.
//
// A mutex is a lock the kernel releases when its holder's process ends, however it ends, so a
// crashed program never blocks the next start. It exists while some process has a handle to it
// open.
//
// An object is looked for in each of the user's runtime folders (RuntimeFolders, ObjectNames.h)
// and made in the first when there is none, so that starts that chose their folder differently
// still meet. Looking for an object and joining or making it is one step for every process: of
// several CreateMutex calls for one name at the same moment exactly one makes the mutex.
//
// Names pass through SafeObjectName (ObjectNames.h) before they reach the file system.
#include <cstddef>
#include <cstdint>

#include "platform/text/UnicodeString.h"

using DWORD = std::uint32_t;
using BOOL = bool;

struct KernelObject;
using HANDLE = KernelObject *;
constexpr HANDLE INVALID_HANDLE_VALUE = nullptr;  // "backed by the paging file" for mappings

// Error codes left by the calls below (GetLastError), as the programs test them.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
DWORD GetLastError();

constexpr DWORD MUTEX_ALL_ACCESS = 0x1F0001;
constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0xF001F;

// Creates the mutex, or opens it when it exists (then GetLastError() is ERROR_ALREADY_EXISTS
// and the caller does not own it). With initialOwner a new mutex is owned by the calling
// process until ReleaseMutex, CloseHandle or the process's end. Null when the name cannot be
// used.
HANDLE CreateMutex(const void *security, BOOL initialOwner, const UnicodeString &name);
// A handle to the mutex when it exists; null (ERROR_FILE_NOT_FOUND) otherwise.
HANDLE OpenMutex(DWORD access, BOOL inheritHandle, const UnicodeString &name);
// Gives up ownership; false (ERROR_NOT_OWNER) when this handle does not own it.
BOOL ReleaseMutex(HANDLE mutex);

// Creates a shared block of the given size, zero-filled, or opens the existing one of that name
// (GetLastError() is then ERROR_ALREADY_EXISTS). A block exists while some process holds a
// handle to it (from either call below): the last handle to close, or the normal end of the
// last holding process, removes it, and a block left by processes that crashed counts as gone
// (it is made anew here, zero-filled). Only INVALID_HANDLE_VALUE is accepted as the file.
HANDLE CreateFileMapping(HANDLE file, const void *security, DWORD protect, DWORD maximumSizeHigh,
                         DWORD maximumSizeLow, const UnicodeString &name);
// Opens an existing block by name; null (ERROR_FILE_NOT_FOUND) when there is none.
HANDLE OpenFileMapping(DWORD access, BOOL inheritHandle, const UnicodeString &name);
// Maps bytes of the block (0 = all of it) from the offset; null on failure.
void *MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes);
BOOL UnmapViewOfFile(const void *view);

// Closes a mutex or mapping handle; an owned mutex is released with it, and a mutex whose last
// handle is closed no longer exists.
BOOL CloseHandle(HANDLE handle);

// Removes the files of the blocks and mutexes whose names begin with `prefix` that no process
// holds any more: what processes killed before they could close them left behind (a block is
// otherwise removed only when its name is used again). What a living process holds stays.
void RemoveAbandonedObjects(const UnicodeString &prefix);

void Sleep(DWORD milliseconds);
