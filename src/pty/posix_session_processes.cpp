/*
 * Finds the processes of a terminal session by scanning /proc and parsing each one's stat record;
 * listing names and sending signals both build on that scan. Every call scans afresh and gives a
 * snapshot, so processes may start or end while the result is used. Zombie and dead entries are
 * left out.
 */
#include "pty/posix_session_processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace oradel::pty {

namespace {

struct ProcStat {
    char state = 0;
    long group = -1;
    long session = -1;
    std::string name;
};

// Fields after the command name, which may itself hold spaces and ")".
bool read_stat(pid_t pid, ProcStat& out) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[1024];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return false;
    buf[n] = '\0';
    // The last ")" closes the name: in "42 (a) b) S 1 42 40" the state is S, the group 42, the
    // session 40 and the name "a) b".
    const char* p = std::strrchr(buf, ')');
    if (!p) return false;
    // ") S ppid pgrp session ..."
    char* cursor = nullptr;
    out.state = p[2];
    std::strtol(p + 3, &cursor, 10);  // ppid
    out.group = std::strtol(cursor, &cursor, 10);
    out.session = std::strtol(cursor, &cursor, 10);
    const char* open = std::strchr(buf, '(');
    out.name = open && open < p ? std::string(open + 1, p) : std::string();
    return true;
}

bool live(const ProcStat& stat) { return stat.state != 'Z' && stat.state != 'X'; }

template <class Visit>
void each_process(Visit visit) {
    DIR* dir = ::opendir("/proc");
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Skips entries such as "self"; only a whole positive number names a process.
        if (pid <= 0 || *end != '\0') continue;
        ProcStat stat;
        // A process that has ended since readdir cannot be read and is passed over.
        if (read_stat(static_cast<pid_t>(pid), stat)) visit(static_cast<pid_t>(pid), stat);
    }
    ::closedir(dir);
}

}  // namespace

std::vector<pid_t> live_session_members(pid_t sid) {
    std::vector<pid_t> members;
    each_process([&](pid_t pid, const ProcStat& stat) {
        if (stat.session == sid && live(stat)) members.push_back(pid);
    });
    return members;
}

std::vector<std::string> session_program_names(pid_t sid, pid_t fg) {
    std::vector<std::pair<pid_t, ProcStat>> others;
    each_process([&](pid_t pid, const ProcStat& stat) {
        if (pid != sid && stat.session == sid && live(stat)) others.emplace_back(pid, stat);
    });
    // The foreground job first, then the others as they were started.
    std::sort(others.begin(), others.end(), [&](const auto& a, const auto& b) {
        // With fg 30, pid 31 of group 30 comes before pid 12 of group 12; otherwise the lower pid
        // goes first.
        const bool a_fg = a.second.group == fg, b_fg = b.second.group == fg;
        return a_fg != b_fg ? a_fg : a.first < b.first;
    });
    std::vector<std::string> names;
    for (const auto& [pid, stat] : others) {
        // A name running several times is listed once, at its earliest place in this order.
        if (std::find(names.begin(), names.end(), stat.name) == names.end()) names.push_back(stat.name);
    }
    return names;
}

void signal_session(pid_t sid, int sig) {
    for (pid_t pid : live_session_members(sid)) ::kill(pid, sig);
}

}  // namespace oradel::pty
