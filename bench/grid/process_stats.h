#pragma once
// CPU time and peak memory of running processes, read from /proc.
#include <sys/types.h>

#include <string>

namespace bench {

// User plus system CPU seconds of the process so far; -1 when it is gone.
double CpuSeconds(pid_t pid);
// The same for one thread of the process (the main thread's id is the process's).
double ThreadCpuSeconds(pid_t pid, pid_t thread);
// Seconds the thread has waited for a processor while it was ready to run; -1 when it is gone.
double ThreadWaitSeconds(pid_t pid, pid_t thread);
// Cores this process may run on, and the processor's clock in GHz (0 when it does not say).
int UsableCores();
double ClockGHz();
// Peak resident memory of the process so far, in MiB; -1 when it is gone.
double PeakMemoryMiB(pid_t pid);
// Resident memory of the process now, in MiB; -1 when it is gone.
double ResidentMiB(pid_t pid);
// The X server of the display in DISPLAY, or 0 when it cannot be found.
pid_t XServerPid();

}  // namespace bench
