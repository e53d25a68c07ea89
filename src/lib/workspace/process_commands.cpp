/*
 * Requests to open an address, open a terminal or run a command are turned into argument lists for
 * the process launcher. The first two return once the program is started, while a command's output
 * and exit code are awaited.
 */
#include "lib/workspace/process_commands.h"

#include "lib/workspace/open_rules.h"
#include "lib/workspace/process_launcher.h"
#include "os/login_shell.h"
#include "base/utf8.h"

namespace oradel::workspace {

namespace {

// Runs the command text ($1), then stays in the user's shell ($2); the shell
// path is a parameter, never part of the script.
constexpr const char* kRunThenStayScript = "eval \"$1\"; exec \"$2\"";

}  // namespace

Result<void> open_url(const std::string& url) {
    if (auto allowed = check_openable(url); !allowed) return allowed;
    return launch_detached({"xdg-open", url}, std::nullopt);
}

Result<void> open_external_terminal(const std::string& cwd, const std::optional<std::string>& command) {
    if (!command) return launch_detached({"x-terminal-emulator"}, cwd);
    // The "sh" after the script becomes $0, which makes the command $1 and the login shell $2, as
    // the script expects.
    return launch_detached(
        {"x-terminal-emulator", "-e", "/bin/sh", "-c", kRunThenStayScript, "sh", *command, os::login_shell()}, cwd);
}

nlohmann::ordered_json to_json(const CommandOutput& output) {
    nlohmann::ordered_json json;
    json["stdout"] = output.stdout_text;
    json["stderr"] = output.stderr_text;
    json["code"] = output.code;
    return json;
}

Result<CommandOutput> run_command(const std::string& cwd, const std::string& cmd) {
    // A command that fails is still a successful result: "exit 3" answers code 3, and an error
    // means it could not be run or followed.
    auto run = run_captured({"/bin/sh", "-c", cmd}, cwd);
    if (!run) return fail(run.error());
    // Output may be any bytes, but the JSON library throws when it serializes invalid UTF-8.
    return CommandOutput{base::decode_utf8_lossy(run.value().out), base::decode_utf8_lossy(run.value().err),
                         run.value().exit_code};
}

}  // namespace oradel::workspace
