/*
 * Starts real programs on pseudo terminals and checks what each one sees and how it ends. Most
 * scripts run under /bin/sh and report through their output, which the tests read until it ends or
 * until a marker such as READY appears. The marker shows that the script has got past its setup,
 * so closing or listing programs cannot come too early. Sessions finish with close and then reap,
 * or with reap alone once the output has ended.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pty/pseudo_terminal.h"

namespace oradel::pty {
namespace {

ProgramLaunch sh(const std::string& script, const std::string& cwd = "/") {
    ProgramLaunch launch;
    launch.program = "/bin/sh";
    launch.args = {"-c", script};
    launch.cwd = cwd;
    return launch;
}

// An error and a read of zero bytes both count as the end, so a caller gets whatever text came
// before either of them.
std::string read_to_end(PseudoTerminal& terminal) {
    std::string text;
    char buffer[4096];
    for (;;) {
        auto n = terminal.read(buffer, sizeof buffer);
        if (!n || n.value() == 0) return text;
        text.append(buffer, n.value());
    }
}

// Reads output until it holds the text; false at an end of output or an error before it.
bool read_until(PseudoTerminal& terminal, const std::string& text) {
    // Searches all the text so far rather than the newest piece, because a marker may be split
    // between two reads.
    std::string seen;
    char buffer[256];
    while (seen.find(text) == std::string::npos) {
        auto n = terminal.read(buffer, sizeof buffer);
        if (!n || n.value() == 0) return false;
        seen.append(buffer, n.value());
    }
    return true;
}

TEST(PseudoTerminal, StartFailuresComeBackAsErrorTexts) {
    struct Row {
        std::string program, cwd, error;
    };
    // The length 9 keeps the zero byte and the x behind it: 7 characters, the zero, one more.
    // Without it the string would stop at the zero and name a real shell, which would start.
    const Row rows[] = {
        {"/nonexistent/program", "/", "No such file or directory (os error 2)"},
        {"oradel-no-such-program", "/", "No such file or directory (os error 2)"},
        {"/bin/sh", "/nonexistent-folder", "No such file or directory (os error 2)"},
        {std::string("/bin/sh\0x", 9), "/", "Invalid argument (os error 22)"},
    };
    std::vector<Row> all(std::begin(rows), std::end(rows));
    const auto not_executable = std::filesystem::temp_directory_path() / "oradel-not-executable";
    // The file exists and can be read but has no execute bit, so this row tells a refused program
    // apart from a missing one.
    std::ofstream(not_executable) << "echo never\n";
    std::filesystem::permissions(not_executable,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    all.push_back({not_executable.string(), "/", "Permission denied (os error 13)"});
    for (const auto& row : all) {
        ProgramLaunch launch;
        launch.program = row.program;
        launch.cwd = row.cwd;
        // The failure must be known by the time the start returns, not later through the
        // terminal's output.
        auto started = start_on_pseudo_terminal(launch, {});
        ASSERT_FALSE(started.ok()) << row.program;
        EXPECT_EQ(started.error(), row.error) << row.program;
    }
    std::filesystem::remove(not_executable);
}

TEST(PseudoTerminal, ProgramLeadsItsSessionOnItsOwnTerminalWithNothingElseOpen) {
    // Redirecting to a descriptor that is not open fails, so LEAK is printed just for those from 3
    // to 9 that the program inherited.
    auto started = start_on_pseudo_terminal(
        sh("for fd in 3 4 5 6 7 8 9; do"
           "  if { true >&$fd; } 2>/dev/null; then echo LEAK$fd; fi; done;"
           " echo SID=$(ps -o sid= -p $$ | tr -d ' ') PID=$$ TTY=$(ps -o tty= -p $$) CWD=$(pwd) ENV=$PROBE"),
        {});
    ASSERT_TRUE(started.ok()) << started.error();
    auto& terminal = *started.value();
    const std::string out = read_to_end(terminal);
    terminal.reap();
    EXPECT_EQ(out.find("LEAK"), std::string::npos) << out;
    const auto pid_at = out.find("PID=");
    ASSERT_NE(pid_at, std::string::npos) << "[" << out << "]";
    // With "SID=41 PID=41 TTY=pts/3", pid_at is 7 and the next space is at 13, so 13 - 7 - 4 = 2
    // characters are taken: "41".
    const std::string pid = out.substr(pid_at + 4, out.find(' ', pid_at) - pid_at - 4);
    // A session leader's session id equals its own process id. The trailing space keeps 41 from
    // matching 412.
    EXPECT_NE(out.find("SID=" + pid + " "), std::string::npos) << out;
    EXPECT_NE(out.find("TTY=pts/"), std::string::npos) << out;
    EXPECT_NE(out.find("CWD=/ "), std::string::npos) << out;
}

TEST(PseudoTerminal, EnvironmentEntriesReachTheProgram) {
    // The quotes in the script keep the space inside PROBE's value, and the brackets show where
    // each value begins and ends.
    ProgramLaunch launch = sh("echo \"[$PROBE][$TERM]\"");
    launch.env = {{"PROBE", "a b"}, {"TERM", "xterm-256color"}};
    auto started = start_on_pseudo_terminal(launch, {});
    ASSERT_TRUE(started.ok()) << started.error();
    const std::string out = read_to_end(*started.value());
    started.value()->reap();
    EXPECT_NE(out.find("[a b][xterm-256color]"), std::string::npos) << out;
}

TEST(PseudoTerminal, CloseEndsTheOutputAndReapEndsAProgramThatWouldNotStop) {
    // The program ignores the hang-up, so only the kill after the grace ends it.
    auto started = start_on_pseudo_terminal(sh("trap '' HUP; echo READY; while :; do sleep 1; done"), {});
    ASSERT_TRUE(started.ok()) << started.error();
    auto terminal = started.value();
    // The trap is set before READY is printed, so from here on the hang-up is sure to be ignored.
    ASSERT_TRUE(read_until(*terminal, "READY"));
    char buffer[64];
    // The lambda holds its own shared pointer. The join puts the close before the read below,
    // which then has to report the end and not wait for the program that is still running.
    std::thread closer([terminal] { terminal->close(); });
    closer.join();
    auto n = terminal->read(buffer, sizeof buffer);
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(n.value(), 0u);
    terminal->reap();  // returns only once the program is gone
}

TEST(PseudoTerminal, OtherProgramsNameWhatTheStartedProgramRunsTheForegroundFirst) {
    struct Row {
        const char* script;
        std::vector<std::string> names;
    };
    // The shell itself is not listed. Two sleeps give one name, so duplicates are folded, and cat
    // comes before the sleep that was started earlier because cat holds the foreground.
    const Row rows[] = {
        // A shell waiting for input runs nothing else.
        {"echo READY; read line", {}},
        // With job control: a background job in a group of its own, cat in the foreground.
        {"set -m; sleep 30 & echo READY; cat", {"cat", "sleep"}},
        {"sleep 30 & sleep 31 & echo READY; wait", {"sleep"}},
    };
    for (const auto& row : rows) {
        auto started = start_on_pseudo_terminal(sh(row.script), {});
        ASSERT_TRUE(started.ok()) << started.error();
        auto terminal = started.value();
        ASSERT_TRUE(read_until(*terminal, "READY")) << row.script;
        // The last program starts after the line is written.
        std::vector<std::string> names;
        // Polls every 50 ms for up to 5 seconds and stops at the first match. On a timeout the
        // last list is kept, so the check below shows what was really found.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            names = terminal->other_programs();
        } while (names != row.names && std::chrono::steady_clock::now() < deadline);
        EXPECT_EQ(names, row.names) << row.script;
        terminal->terminate();
        terminal->close();
        terminal->reap();
        // Once the program has been reaped, asking again must give an empty list and not names
        // from before.
        EXPECT_EQ(terminal->other_programs(), std::vector<std::string>{}) << row.script;
    }
}

}  // namespace
}  // namespace oradel::pty
