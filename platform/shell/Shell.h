#pragma once
// The desktop shell: opening documents and web pages with their handler, starting programs.
#include <QStringList>

#include "platform/text/UnicodeString.h"

// Opens a file or a web address with the desktop's handler (xdg-open); false when no handler
// could be started. Does not wait for it.
bool ShellOpen(const UnicodeString &fileOrUrl);

// Starts a program with its arguments passed as a list (no shell) in the given folder; does not
// wait for it. False when it could not be started.
bool StartProgram(const UnicodeString &program, const QStringList &arguments,
                  const UnicodeString &workingDirectory = {});

// Starts a helper program that lives no longer than this process: it is told to end (SIGTERM)
// when this process ends, however that happens, and it is reaped when it ends first. Arguments
// are passed as a list (no shell). Its process id, 0 when it could not be started.
qint64 StartChildProgram(const UnicodeString &program, const QStringList &arguments);
// Whether a program that StartChildProgram started has ended (it is not reaped here).
bool ChildProgramEnded(qint64 pid);

// Tests can see what would be opened instead of starting a handler.
void SetShellOpenHook(bool (*hook)(const UnicodeString &));
