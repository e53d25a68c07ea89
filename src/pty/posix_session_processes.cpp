#include "pty/posix_session_processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace oradel::pty {

namespace {

struct ProcStat {
    char state = 0;
    long session = -1;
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
    const char* p = std::strrchr(buf, ')');
    if (!p) return false;
    // ") S ppid pgrp session ..."
    char* cursor = nullptr;
    out.state = p[2];
    std::strtol(p + 3, &cursor, 10);   // ppid
    std::strtol(cursor, &cursor, 10);  // pgrp
    out.session = std::strtol(cursor, &cursor, 10);
    return true;
}

}  // namespace

std::vector<pid_t> live_session_members(pid_t sid) {
    std::vector<pid_t> members;
    DIR* dir = ::opendir("/proc");
    if (!dir) return members;
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        ProcStat stat;
        if (!read_stat(static_cast<pid_t>(pid), stat)) continue;
        if (stat.session == sid && stat.state != 'Z' && stat.state != 'X') members.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(dir);
    return members;
}

void signal_session(pid_t sid, int sig) {
    for (pid_t pid : live_session_members(sid)) ::kill(pid, sig);
}

}  // namespace oradel::pty
