#pragma once
// Terminal sessions: at most one program on a pseudo-terminal at a time, its
// output sent as "pty:data" events and its end as one "pty:exit".

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace oradel::host {
class App;
}

namespace oradel::pty {

class PtyState;  // the one-session slot, pty_state.h

std::shared_ptr<PtyState> new_pty_state();

struct PtyStartArgs {
    std::string cwd;
    std::string shell;  // the tool: "cmd", "claude", "codex", "gemini", else the login shell
    std::uint16_t cols = 80;
    std::uint16_t rows = 24;
    std::optional<std::vector<std::string>> claude_args;
    std::optional<std::map<std::string, std::string>> env;
};

// Ends any running session, then starts the tool's program in a new one.
// Output may reach the page before this returns. Ending a session (here and
// in pty_kill) returns once its "pty:exit" is sent, so that exit always comes
// before any output of the next program.
Result<void> pty_start(host::App& app, PtyState& state, PtyStartArgs args);
// Without a session these three do nothing and succeed.
Result<void> pty_write(PtyState& state, std::string_view data);
Result<void> pty_resize(PtyState& state, std::uint16_t cols, std::uint16_t rows);
Result<void> pty_kill(PtyState& state);
// The page has parsed this much more of the output (UTF-16 code units).
Result<void> pty_ack(PtyState& state, std::size_t units);
// The programs the session runs besides the one it started (a shell's
// editor, build or background job), the foreground one first; empty without
// a session.
Result<std::vector<std::string>> pty_other_programs(PtyState& state);
// The file name of the program the default tool runs ("bash").
std::string default_shell_name();

// The process is about to end: ends the session as pty_kill does, then waits,
// bounded by the hang-up grace, and kills what is left, since no reader thread
// will live long enough to do it.
void pty_end_before_exit(PtyState& state);

}  // namespace oradel::pty
