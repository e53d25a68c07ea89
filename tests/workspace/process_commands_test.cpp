/*
 * Checks run_command, open_url and open_external_terminal by starting real processes. Commands run
 * through the real shell, while the desktop programs are replaced by StubDesktop, which puts small
 * scripts first on PATH that record their folder and arguments. The opening calls do not wait for
 * the program they start, so a test first waits for the record file and then reads it. Refusals
 * and failed starts are checked by their error and, where a stub could have run, by what it
 * recorded.
 */
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lib/workspace/process_commands.h"
#include "tests/pty/test_home.h"

namespace oradel::workspace {
namespace {

namespace fs = std::filesystem;
using oradel::testing::ScopedEnv;
using oradel::testing::TempDir;

std::string read(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Waits for a file that a program started without waiting writes at its end.
bool wait_for_file(const fs::path& path) {
    // The steady clock is not moved by changes to the system time, and the limit turns a program
    // that never starts into a failed test instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Each item ends with a NUL, so text after the last one is dropped and empty arguments are kept:
// "a\0\0" gives "a" and "".
std::vector<std::string> split_nul(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        items.push_back(text.substr(start, end - start));
    return items;
}

void write_script(const fs::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

// Stub desktop programs first on PATH, each recording its folder and
// arguments (NUL-separated) into a file named after it.
class StubDesktop {
public:
    // PATH is extended, not replaced, because the stubs themselves need basename and mv.
    StubDesktop() : path_("PATH", bin().string() + ":" + std::getenv("PATH")) {
        fs::create_directories(bin());
        // The record is written under a temporary name and then renamed, so once wait_for_file
        // sees it, it is complete. The file name comes from $0, which lets one text serve all
        // three stubs.
        const std::string record =
            "out=\"" + folder_.str() +
            "/$(basename \"$0\").record\"\n"
            "{ pwd; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$out.tmp\"; mv \"$out.tmp\" \"$out\"\n";
        write_script(bin() / "xdg-open", record);
        // After recording, this stub acts like a terminal: given "-e" it runs the remaining
        // arguments as a command.
        write_script(bin() / "x-terminal-emulator", record + "if [ \"$1\" = -e ]; then shift; exec \"$@\"; fi\n");
        // Stands in for the user's shell. It records and ends at once, where a real shell would
        // wait for input.
        write_script(bin() / "login-shell", record);
    }
    fs::path bin() const { return folder_.path() / "bin"; }
    fs::path record(const std::string& program) const { return folder_.path() / (program + ".record"); }
    // The recorded working folder, then the arguments.
    std::vector<std::string> recorded(const std::string& program) const {
        const std::string text = read(record(program));
        // pwd wrote the first line; everything after it is arguments, which may contain newlines
        // themselves.
        const auto newline = text.find('\n');
        std::vector<std::string> items{text.substr(0, newline)};
        for (auto& arg : split_nul(text.substr(newline + 1))) items.push_back(arg);
        return items;
    }

private:
    // Must stay declared before path_: members are initialized in this order, and the value for
    // PATH is built from this folder.
    TempDir folder_;
    ScopedEnv path_;
};

TEST(RunCommand, AnswersOutputAndExitCode) {
    TempDir dir;
    // In the printf row the lone byte FF becomes one U+FFFD, and the cut sequence E2 82 becomes
    // one more. A command ended by a signal answers 128 plus its number, so signal 9 gives 137.
    // The wording in the last row is that of dash, so it depends on which shell /bin/sh is.
    const struct {
        std::string cmd, out, err;
        int code;
    } rows[] = {
        {"exit 3", "", "", 3},
        {"echo oops >&2; exit 1", "", "oops\n", 1},
        {"pwd", dir.str() + "\n", "", 0},
        {"printf 'a\\377b\\342\\202'",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD",
         "", 0},
        {"echo \"$0\" \"$#\"", "/bin/sh 0\n", "", 0},
        {"kill -9 $$", "", "", 137},
        {"no-such-command-anywhere", "", "/bin/sh: 1: no-such-command-anywhere: not found\n", 127},
    };
    for (const auto& row : rows) {
        auto run = run_command(dir.str(), row.cmd);
        ASSERT_TRUE(run.ok()) << row.cmd << ": " << run.error();
        EXPECT_EQ(run.value().stdout_text, row.out) << row.cmd;
        EXPECT_EQ(run.value().stderr_text, row.err) << row.cmd;
        EXPECT_EQ(run.value().code, row.code) << row.cmd;
    }
}

TEST(RunCommand, DrainsLargeOutputOnBothStreams) {
    // Standard error first: a reader that finished standard output before
    // looking at standard error would never see the command end.
    auto run = run_command("/",
                           "head -c 20000000 /dev/zero | tr '\\0' e >&2;"
                           " head -c 20000000 /dev/zero | tr '\\0' o");
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_EQ(run.value().code, 0);
    // Each stream carries far more than a pipe holds, so the command can end only if both are
    // emptied while it runs.
    ASSERT_EQ(run.value().stdout_text.size(), 20'000'000u);
    ASSERT_EQ(run.value().stderr_text.size(), 20'000'000u);
    // One letter per stream shows that no output ended up on the wrong side.
    EXPECT_EQ(run.value().stdout_text.find_first_not_of('o'), std::string::npos);
    EXPECT_EQ(run.value().stderr_text.find_first_not_of('e'), std::string::npos);
}

TEST(RunCommand, FailsToStartInAMissingFolder) {
    // A missing folder is a failed call with the system's text, not a run with an exit code.
    auto run = run_command("/nonexistent-folder", "echo hi");
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error(), "No such file or directory (os error 2)");
}

TEST(RunCommand, WritesItsFieldsInOrder) {
    // The byte FF is still in the JSON value and is replaced only when dumped; without this
    // handler, dump would throw.
    EXPECT_EQ(to_json(CommandOutput{"out", "err\xFF", -1})
                  .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
              "{\"stdout\":\"out\",\"stderr\":\"err\xEF\xBF\xBD\",\"code\":-1}");
}

TEST(OpenUrl, HandsTheAddressOverAsOneArgumentUnparsed) {
    StubDesktop desktop;
    TempDir cwd;
    const fs::path before = fs::current_path();
    // The opener inherits this folder, so the recorded folder is known and any file a shell made
    // from the address would land here.
    fs::current_path(cwd.path());
    const std::string url = "https://example.test/a b?q=\"x\"&y=^z%20$(touch pwned);`touch pwned2`";
    auto opened = open_url(url);
    // Restored before the first ASSERT, which could otherwise leave later tests in a deleted
    // folder.
    fs::current_path(before);
    ASSERT_TRUE(opened.ok()) << opened.error();
    ASSERT_TRUE(wait_for_file(desktop.record("xdg-open")));
    // Exactly two items: the folder and the whole address. Splitting at the space or the "&" would
    // give more.
    EXPECT_EQ(desktop.recorded("xdg-open"), (std::vector<std::string>{cwd.str(), url}));
    EXPECT_FALSE(fs::exists(cwd.path() / "pwned"));
    EXPECT_FALSE(fs::exists(cwd.path() / "pwned2"));
}

TEST(OpenUrl, RefusesWhatTheRulesRefuseWithoutStartingTheOpener) {
    StubDesktop desktop;
    for (const std::string url : {"file:///bin/sh", "-rf", "javascript:alert(1)"}) {
        auto opened = open_url(url);
        EXPECT_FALSE(opened.ok()) << url;
    }
    // A started opener would have recorded by the time a later, allowed one has.
    ASSERT_TRUE(open_url("https://example.test/").ok());
    ASSERT_TRUE(wait_for_file(desktop.record("xdg-open")));
    // Each run of the stub replaces the record, so this is the address of the last run.
    EXPECT_EQ(desktop.recorded("xdg-open").back(), "https://example.test/");
}

TEST(OpenUrl, FailsWhenNoHandlerCanBeStarted) {
    TempDir empty;
    // The folder is empty, so no opener can be found. The address itself is allowed, which makes
    // the failed start the only cause of the error.
    ScopedEnv path("PATH", empty.str());
    auto opened = open_url("https://example.test/");
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), "No such file or directory (os error 2)");
}

TEST(OpenExternalTerminal, OpensAnEmptyShellInTheFolder) {
    StubDesktop desktop;
    TempDir cwd;
    ASSERT_TRUE(open_external_terminal(cwd.str(), std::nullopt).ok());
    ASSERT_TRUE(wait_for_file(desktop.record("x-terminal-emulator")));
    // The folder is the only item, so the terminal was started without arguments.
    EXPECT_EQ(desktop.recorded("x-terminal-emulator"), std::vector<std::string>{cwd.str()});
}

TEST(OpenExternalTerminal, RunsTheCommandThenStaysInTheShell) {
    StubDesktop desktop;
    // The shell that stays open after the command is taken from SHELL, so pointing it at the stub
    // makes that last step visible.
    ScopedEnv shell("SHELL", (desktop.bin() / "login-shell").string());
    TempDir cwd;
    ASSERT_TRUE(open_external_terminal(cwd.str(), std::string("echo ran > from-command.txt")).ok());
    // The shell starts only after the command has finished, so its record also means that
    // from-command.txt is ready to read.
    ASSERT_TRUE(wait_for_file(desktop.record("login-shell")));
    EXPECT_EQ(read(cwd.path() / "from-command.txt"), "ran\n");
    EXPECT_EQ(desktop.recorded("login-shell"), std::vector<std::string>{cwd.str()});
    const auto terminal = desktop.recorded("x-terminal-emulator");
    // Guards the indexing below and asks for at least one word after "-e". How the command is
    // wrapped is left open.
    ASSERT_GE(terminal.size(), 3u);
    EXPECT_EQ(terminal[0], cwd.str());
    EXPECT_EQ(terminal[1], "-e");
}

TEST(OpenExternalTerminal, FailsInAMissingFolderWithoutOpeningAWindow) {
    StubDesktop desktop;
    auto opened = open_external_terminal("/nonexistent-folder", std::nullopt);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), "No such file or directory (os error 2)");
    EXPECT_FALSE(fs::exists(desktop.record("x-terminal-emulator")));
}

}  // namespace
}  // namespace oradel::workspace
