/*
 * Maps a tool name to the program and arguments to launch. Agents go through /bin/sh with a fixed
 * script, and the other names get a shell with no arguments. The working directory and environment
 * stay empty here; pty_start fills them in afterwards.
 */
#include "pty/program_choice.h"

namespace oradel::pty {

namespace {

ProgramLaunch program_alone(const std::string& program) {
    ProgramLaunch launch;
    launch.program = program;
    return launch;
}

ProgramLaunch run_then_stay(const std::string& login_shell, std::vector<std::string> command) {
    ProgramLaunch launch;
    launch.program = "/bin/sh";
    // "sh" becomes $0, so the login shell is $1 and is shifted away; for codex, "$@" is then just
    // codex.
    launch.args = {"-c", kRunThenStayScript, "sh", login_shell};
    launch.args.insert(launch.args.end(), command.begin(), command.end());
    return launch;
}

}  // namespace

ProgramLaunch program_for_tool(const std::string& tool, const std::optional<std::vector<std::string>>& claude_args,
                               const std::string& login_shell) {
    if (tool == "cmd") return program_alone("/bin/sh");
    if (tool == "claude") {
        std::vector<std::string> command{"claude"};
        if (claude_args) command.insert(command.end(), claude_args->begin(), claude_args->end());
        return run_then_stay(login_shell, std::move(command));
    }
    if (tool == "codex" || tool == "gemini") return run_then_stay(login_shell, {tool});
    return program_alone(login_shell);
}

}  // namespace oradel::pty
