#include "process_stats.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bench {

double CpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(f, line)) return -1;
    // The command name is in parentheses and may hold spaces: fields are counted after it.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
}

namespace {
double statusMiB(pid_t pid, const std::string &wanted) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (f >> key) {
        if (key == wanted) {
            double kib = 0;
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
        const pid_t pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream f(std::string("/proc/") + e->d_name + "/cmdline");
        std::string cmd((std::istreambuf_iterator<char>(f)), {});
        std::istringstream args(cmd);
        std::string first, arg;
        std::getline(args, first, '\0');
        if (first.find("Xvfb") == std::string::npos && first.find("Xorg") == std::string::npos) continue;
        while (std::getline(args, arg, '\0'))
            if (arg == wanted) found = pid;
        if (found) break;
    }
    closedir(proc);
    return found;
}

}  // namespace bench
