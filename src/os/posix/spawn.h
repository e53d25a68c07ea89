#pragma once
// Starting a program with posix_spawn: signals at their defaults and unblocked,
// descriptors from 3 on closed, optionally in a session of its own.

#include <spawn.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace oradel::os {

class Spawn {
public:
    explicit Spawn(bool new_session);
    ~Spawn();
    Spawn(const Spawn&) = delete;
    Spawn& operator=(const Spawn&) = delete;

    // Applied in the child, in the order given, before the program starts.
    void open(int fd, const char* path, int flags);
    void dup2(int from, int to);

    // Starts argv[0] (searched in PATH when it holds no "/") in cwd with envp
    // (nullptr: this process's environment). Answers 0 and the pid, or an errno
    // value; EINVAL for an empty argv or a text holding NUL.
    int start(const std::vector<std::string>& argv, const std::optional<std::string>& cwd, char* const* envp,
              pid_t& pid);

private:
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
};

// The NULL-terminated pointer list that exec-style calls take; items must outlive it.
std::vector<char*> c_string_list(std::vector<std::string>& items);

}  // namespace oradel::os
