#pragma once
// Starting programs with an argument list (never through a shell's parsing).
// The POSIX backend is posix_process_launcher.cpp.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace oradel::workspace {

// Starts argv[0] (looked up in PATH) in its own session, in cwd or else the
// application's folder, and lets it go; it is collected in the background
// when it ends. Input comes from /dev/null.
Result<void> launch_detached(const std::vector<std::string>& argv, const std::optional<std::string>& cwd);

struct CapturedRun {
    std::string out;    // raw bytes of standard output
    std::string err;    // raw bytes of standard error
    int exit_code = 0;  // 128 + signal for a program ended by a signal
};

// Runs argv[0] in cwd with its standard output and error on pipes of their
// own, both drained together while it runs, and waits for it.
Result<CapturedRun> run_captured(const std::vector<std::string>& argv, const std::string& cwd);

}  // namespace oradel::workspace
