#pragma once
// The program file and arguments recorded at start-up, for a restart by exec.

#include <string>
#include <vector>

namespace oradel::os {

// The absolute path of the running program, resolved now: after a self-update
// replaces the file, this path names the new one, while /proc/self/exe would
// name the deleted old one.
std::string resolve_program_path(const std::string& argv0);

// Marks every descriptor from 3 up close-on-exec.
void mark_descriptors_close_on_exec();

// Replaces the process with path and args; returns only when exec failed (errno set).
void exec_program(const std::string& path, const std::vector<std::string>& args);

}  // namespace oradel::os
