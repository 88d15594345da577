/*
 * Reads process, thread and system figures from Linux /proc text files. CPU time comes from the
 * stat line, waiting for a processor from schedstat, memory from status fields given in KiB, and
 * the clock speed from cpuinfo. The X server's pid is found by scanning every process's command
 * line. Each reader opens its file afresh on every call and gives -1 (0 for the pid and the clock)
 * when the file can't be read.
 */
#include "process_stats.h"

#include <dirent.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bench {

namespace {
double statCpuSeconds(const std::string &path) {
    std::ifstream f(path);
    std::string line;
    if (!std::getline(f, line)) return -1;
    // The command name is in parentheses and may hold spaces: fields are counted after it.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    // close + 2 skips ") ", so the first token is field 3; utime and stime are fields 14 and 15,
    // in clock ticks.
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    // Example: 250 ticks at 100 ticks a second gives 2.5 seconds.
    return static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
}
}  // namespace

double CpuSeconds(pid_t pid) { return statCpuSeconds("/proc/" + std::to_string(pid) + "/stat"); }

double ThreadCpuSeconds(pid_t pid, pid_t thread) {
    return statCpuSeconds("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/stat");
}

double ThreadWaitSeconds(pid_t pid, pid_t thread) {
    // schedstat: nanoseconds run, nanoseconds waited on a run queue, time slices.
    std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/schedstat");
    double run = 0, waited = -1;
    if (!(f >> run >> waited)) return -1;
    // The second number is in nanoseconds: 1500000000 gives 1.5 seconds.
    return waited / 1e9;
}

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the processors in this process's affinity mask; if that call fails, the online
    // processors are counted instead.
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : int(sysconf(_SC_NPROCESSORS_ONLN));
}

double ClockGHz() {
    // The clock the kernel measured at boot ("cpu MHz"); virtual machines often show no other.
    std::ifstream f("/proc/cpuinfo");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("cpu MHz", 0) == 0) {
            const auto colon = line.find(':');
            if (colon != std::string::npos) return std::atof(line.c_str() + colon + 1) / 1000;
        }
    return 0;
}

namespace {
double statusMiB(pid_t pid, const std::string &wanted) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    // Reads one whitespace-separated key; when it does not match, the rest of its line is skipped.
    while (f >> key) {
        if (key == wanted) {
            double kib = 0;
            // Example: "VmRSS: 204800 kB" gives 200 MiB.
            f >> kib;
            return kib / 1024.0;
        }
        f.ignore(4096, '\n');
    }
    return -1;
}
}  // namespace

double PeakMemoryMiB(pid_t pid) { return statusMiB(pid, "VmHWM:"); }

double ResidentMiB(pid_t pid) { return statusMiB(pid, "VmRSS:"); }

pid_t XServerPid() {
    const char *display = std::getenv("DISPLAY");
    if (!display) return 0;
    const std::string wanted = display;
    DIR *proc = opendir("/proc");
    if (!proc) return 0;
    pid_t found = 0;
    while (dirent *e = readdir(proc)) {
        // Non-numeric entries such as "self" give 0 from atoi and are skipped.
        const pid_t pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream f(std::string("/proc/") + e->d_name + "/cmdline");
        std::string cmd((std::istreambuf_iterator<char>(f)), {});
        std::istringstream args(cmd);
        std::string first, arg;
        // Arguments in cmdline are separated by NUL; the first is the program. A match needs Xvfb
        // or Xorg in it and a later argument equal to DISPLAY, such as ":99".
        std::getline(args, first, '\0');
        if (first.find("Xvfb") == std::string::npos && first.find("Xorg") == std::string::npos) continue;
        while (std::getline(args, arg, '\0'))
            if (arg == wanted) found = pid;
        // Stops at the first matching server.
        if (found) break;
    }
    closedir(proc);
    return found;
}

}  // namespace bench
