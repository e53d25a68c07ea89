#pragma once
// Which program a terminal tool runs.

#include <optional>
#include <string>
#include <vector>

#include "pty/pseudo_terminal.h"

namespace oradel::pty {

// The script that runs an agent and then stays in the shell. The agent and
// its arguments arrive as positional parameters, so no shell ever parses them.
// Between the two it prints kAgentEndedSignal: the page then knows that a
// shell, not the agent, reads what it would type.
inline constexpr const char* kAgentEndedSignal = "\033]7770;\007";
inline constexpr const char* kRunThenStayScript = "shell=$1; shift; \"$@\"; printf '\\033]7770;\\007'; exec \"$shell\"";

// "cmd": /bin/sh; "claude" (with claude_args), "codex", "gemini": the agent
// through /bin/sh with kRunThenStayScript; anything else: the login shell.
// The tool name is compared exactly, letter case included.
ProgramLaunch program_for_tool(const std::string& tool, const std::optional<std::vector<std::string>>& claude_args,
                               const std::string& login_shell);

}  // namespace oradel::pty
