/*
 * Starts child processes with a clean signal state and no inherited descriptors above 2. The
 * constructor sets the attributes, open and dup2 record steps that the child performs in the order
 * of the calls, and start adds its own steps last and launches. As start adds to the same recorded
 * list, an object is meant for one launch.
 */
#include "os/posix/spawn.h"

#include <cerrno>
#include <csignal>

extern char** environ;

namespace oradel::os {

namespace {

bool holds_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

}  // namespace

Spawn::Spawn(bool new_session) {
    posix_spawnattr_init(&attr_);
    posix_spawn_file_actions_init(&actions_);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // Ignored and blocked signals would otherwise be inherited through exec.
    posix_spawnattr_setsigdefault(&attr_, &all);
    posix_spawnattr_setsigmask(&attr_, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (new_session) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attr_, flags);
}

Spawn::~Spawn() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
}

void Spawn::open(int fd, const char* path, int flags) {
    posix_spawn_file_actions_addopen(&actions_, fd, path, flags, 0);
}

void Spawn::dup2(int from, int to) { posix_spawn_file_actions_adddup2(&actions_, from, to); }

int Spawn::start(const std::vector<std::string>& argv, const std::optional<std::string>& cwd, char* const* envp,
                 pid_t& pid) {
    if (argv.empty() || (cwd && holds_nul(*cwd))) return EINVAL;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv) {
        // A C string ends at the first NUL, so the child would get a shortened argument.
        if (holds_nul(arg)) return EINVAL;
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    if (cwd) posix_spawn_file_actions_addchdir_np(&actions_, cwd->c_str());
    // Comes after the recorded dup2 steps, whose sources may be 3 or higher.
    posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    // posix_spawnp takes a name with a "/" as a path, without searching.
    return ::posix_spawnp(&pid, args[0], &actions_, &attr_, args.data(), envp ? envp : environ);
}

// The pointers refer into items, which must outlive the list and stay unchanged; the closing null
// makes it usable as envp.
std::vector<char*> c_string_list(std::vector<std::string>& items) {
    std::vector<char*> out;
    out.reserve(items.size() + 1);
    for (auto& item : items) out.push_back(item.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace oradel::os
