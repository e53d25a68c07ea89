/*
 * Replaces the running process with a program, without passing on descriptors other than 0, 1 and
 * 2. exec_program returns only if execv failed, and the descriptors then stay marked
 * close-on-exec.
 */
#include "os/restart.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace oradel::os {

std::string resolve_program_path(const std::string& argv0) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without /proc, argv0 is made absolute against the current folder, so a later change of
    // folder does not affect the result.
    if (!ec && !exe.empty()) return exe.string();
    auto abs = std::filesystem::absolute(argv0, ec);
    return ec ? argv0 : abs.lexically_normal().string();
}

void mark_descriptors_close_on_exec() {
    if (::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
    // Kernels before 5.11: walk the open descriptors.
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return;
    const int own = ::dirfd(dir);
    while (dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        // The walk's own descriptor is skipped, as closedir closes it.
        if (fd < 3 || fd == own) continue;
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
    ::closedir(dir);
}

void exec_program(const std::string& path, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers borrow from args, which outlives the call; execv takes char* but does not
    // change the strings.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    if (argv.empty()) argv.push_back(const_cast<char*>(path.c_str()));
    argv.push_back(nullptr);
    mark_descriptors_close_on_exec();
    ::execv(path.c_str(), argv.data());
}

}  // namespace oradel::os
