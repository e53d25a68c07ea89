/*
 * Checks program_for_tool against a table of tool names, with the user's shell fixed to /bin/zsh.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pty/program_choice.h"

namespace oradel::pty {
namespace {

using Args = std::vector<std::string>;

// After `sh -c script`, the next word becomes $0 and the rest count from $1. So the script sees
// /bin/zsh as $1 and the agent's command from $2 on.
Args agent(Args command) {
    Args args{"-c", kRunThenStayScript, "sh", "/bin/zsh"};
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

TEST(ProgramForTool, FollowsTheToolTable) {
    const Args extra{"--resume", "a$(touch x)&b.md"};
    struct Row {
        std::string tool;
        std::optional<Args> claude_args;
        std::string program;
        Args args;
    };
    // Extra arguments reach claude alone: codex gets none of them. The match is case-sensitive, so
    // "Claude" falls through to the user's shell like an unknown or empty name.
    const std::vector<Row> rows = {
        {"cmd", std::nullopt, "/bin/sh", {}},
        {"cmd", extra, "/bin/sh", {}},
        {"claude", std::nullopt, "/bin/sh", agent({"claude"})},
        {"claude", Args{}, "/bin/sh", agent({"claude"})},
        {"claude", extra, "/bin/sh", agent({"claude", "--resume", "a$(touch x)&b.md"})},
        {"codex", extra, "/bin/sh", agent({"codex"})},
        {"gemini", std::nullopt, "/bin/sh", agent({"gemini"})},
        {"Claude", extra, "/bin/zsh", {}},
        {"powershell", std::nullopt, "/bin/zsh", {}},
        {"", std::nullopt, "/bin/zsh", {}},
    };
    for (const auto& row : rows) {
        const ProgramLaunch launch = program_for_tool(row.tool, row.claude_args, "/bin/zsh");
        EXPECT_EQ(launch.program, row.program) << "tool '" << row.tool << "'";
        EXPECT_EQ(launch.args, row.args) << "tool '" << row.tool << "'";
    }
}

}  // namespace
}  // namespace oradel::pty
