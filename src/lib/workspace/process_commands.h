#pragma once
// Starting outside programs: the desktop's handler for an address, a terminal
// window, and a command whose output is collected.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace oradel::workspace {

// Opens the address with the desktop's default handler (xdg-open), the
// address being one argument; does not wait for the handler. Fails without
// starting anything for an address check_openable refuses.
Result<void> open_url(const std::string& url);

// Opens a terminal window (x-terminal-emulator) in cwd; with a command, the
// window's shell runs it first and then stays open.
Result<void> open_external_terminal(const std::string& cwd, const std::optional<std::string>& command);

struct CommandOutput {
    std::string stdout_text;
    std::string stderr_text;
    std::int32_t code = 0;
};

nlohmann::ordered_json to_json(const CommandOutput& output);

// Runs cmd with /bin/sh -c in cwd and waits for it. A signal death answers
// 128 + the signal number, as shells report it. Blocking.
Result<CommandOutput> run_command(const std::string& cwd, const std::string& cmd);

}  // namespace oradel::workspace
