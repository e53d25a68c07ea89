#pragma once
// The processes of one terminal session, found through /proc: a shell's
// background jobs sit in process groups of their own but in its session.

#include <sys/types.h>

#include <string>
#include <vector>

namespace oradel::pty {

// Live (not zombie) processes whose session id is sid.
std::vector<pid_t> live_session_members(pid_t sid);

// The names of the live processes of the session other than its leader,
// those of the process group fg first, each name once.
std::vector<std::string> session_program_names(pid_t sid, pid_t fg);

// Sends sig to every live process of the session.
void signal_session(pid_t sid, int sig);

}  // namespace oradel::pty
