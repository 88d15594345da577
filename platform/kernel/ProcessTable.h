#pragma once
// Whether a process of the system still runs a given program, for the files a run names after
// its process id: they are a gone run's leftovers once no process of that program has the id.
#include <QString>
#include <cstdint>

// True while the process with the id exists, is not a zombie and runs the program (its file
// name, as the kernel shortens it). Also true where the process cannot be looked at: in doubt a
// run is taken as alive.
bool ProgramRunsAs(std::int64_t pid, const QString &program);

// This process's id.
std::int64_t OwnProcessId();
