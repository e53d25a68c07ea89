/*
 * Drives the session commands (start, write, resize, kill and the exit path) against real shells,
 * with a fake app that records the events sent to the page. One shared state holds the slot for
 * the current session: a start fills it, a kill empties it, and a new start first ends the session
 * already there. Each session that started owes one exit event, and the fixture counts starts so
 * that it can wait for them all. Several tests print process ids from inside the shell and then
 * look them up in /proc to see that nothing was left running.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "fake_app.h"
#include "pty/program_choice.h"
#include "pty/pty.h"
#include "pty/pty_state.h"
#include "test_home.h"

namespace oradel::pty {
namespace {

using oradel::testing::FakeApp;
using oradel::testing::ScopedEnv;
using oradel::testing::TempDir;

// A command gives this text when it meets a lock whose earlier holder left by an exception.
const std::string kPoisoned = "poisoned lock: another task failed inside";

PtyStartArgs tool(const std::string& shell, std::uint16_t cols = 80, std::uint16_t rows = 24) {
    PtyStartArgs args;
    args.cwd = "/";
    args.shell = shell;
    args.cols = cols;
    args.rows = rows;
    return args;
}

// A process counts as gone once it has no /proc entry; one that another
// parent has not collected yet (state Z) runs nothing either.
bool process_gone(pid_t pid, bool zombie_allowed) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The program name stands in parentheses and may itself contain spaces or a ')', so the last
    // one is searched for. In "12 (sh) Z 1" it is at 6 and the state letter at 8.
    const auto close = text.rfind(')');
    return zombie_allowed && close != std::string::npos && text.size() > close + 2 && text[close + 2] == 'Z';
}

// Gives up after 15 seconds and returns false, so a process that stays fails the test and does not
// hang it.
bool wait_gone(pid_t pid, bool zombie_allowed) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!process_gone(pid, zombie_allowed)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Gone, or on its way: a kill is pending or the process has begun to exit
// (PF_EXITING), however long the machine then takes to finish it.
bool gone_or_killed(pid_t pid) {
    if (process_gone(pid, true)) return true;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream stat(proc + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // If the process vanished since the first check, the text is empty and rfind gives npos.
    // Adding 1 wraps that to 0, so the substring is empty and does not throw.
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string field;
    // After the name come state, parent, group, session, terminal, foreground group and flags, so
    // the seventh read leaves the flags in field. With fewer fields the stream fails and the test
    // below is skipped.
    for (int k = 0; k < 7 && fields >> field; ++k) {}
    if (fields && (std::stoul(field) & 0x4)) return true;
    std::ifstream status(proc + "/status");
    // The masks in status are hexadecimal with signal n at bit n - 1: SIGKILL is 9, so the bit is
    // 0x100. SigPnd covers the thread and ShdPnd the whole process, and a kill may wait in either.
    const unsigned long kill_bit = 1ul << (SIGKILL - 1);
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("ShdPnd:") || line.starts_with("SigPnd:"))
            if (std::stoul(line.substr(7), nullptr, 16) & kill_bit) return true;
    // The process may have finished while its files were being read, which would leave nothing to
    // find above.
    return process_gone(pid, true);
}

// The terminal echoes the typed line, which holds "SHELL=$$". Asking for digits after the label
// skips that echo and finds the printed value. Gives -1 while there is none.
pid_t number_after(const std::string& text, const std::string& label) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(label + "=([0-9]+)"))) return -1;
    return static_cast<pid_t>(std::stol(match[1]));
}

void write_script(const std::filesystem::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Tests start sessions through start() rather than pty_start, or the wait in TearDown would miss
// them. The result of the kill is dropped because it fails when a test has poisoned the slot.
class PtySessionTest : public ::testing::Test {
protected:
    // Readers outlive their sessions; let each send its exit before app goes.
    void TearDown() override {
        (void)pty_kill(*state);
        EXPECT_TRUE(app.wait_for_exits(started));
    }

    Result<void> start(PtyStartArgs args) {
        auto result = pty_start(app, *state, std::move(args));
        // Adds 1 for a success and 0 for a failure, since a failed start sends no exit to wait
        // for.
        started += result.ok();
        return result;
    }

    int started = 0;

    // Declared before state, so it is destroyed after it.
    FakeApp app;
    std::shared_ptr<PtyState> state = new_pty_state();
};

TEST_F(PtySessionTest, WithoutASessionTheCommandsDoNothing) {
    EXPECT_TRUE(pty_write(*state, "echo hi\n").ok());
    EXPECT_TRUE(pty_resize(*state, 100, 40).ok());
    EXPECT_TRUE(pty_kill(*state).ok());
    EXPECT_TRUE(app.events().empty());
}

TEST_F(PtySessionTest, SttySeesTheStartSizeAndEachResize) {
    ASSERT_TRUE(start(tool("cmd", 80, 24)).ok());
    ASSERT_TRUE(pty_write(*state, "stty size\n").ok());
    // stty prints rows before columns, so 80 by 24 reads "24 80". The terminal turns the newline
    // into "\r\n".
    ASSERT_TRUE(app.wait_for_output("24 80\r\n")) << app.output();
    ASSERT_TRUE(pty_resize(*state, 132, 7).ok());
    ASSERT_TRUE(pty_write(*state, "stty size\n").ok());
    ASSERT_TRUE(app.wait_for_output("7 132\r\n")) << app.output();
}

TEST_F(PtySessionTest, KillEndsAnInteractiveShellAndAllItsJobs) {
    // "powershell" is not in the tool table, so the user's shell runs, here an interactive bash
    // with job control.
    ScopedEnv shell("SHELL", "/bin/bash");
    ASSERT_TRUE(start(tool("powershell")).ok());
    // One plain background job, one that ignores the hang-up.
    ASSERT_TRUE(pty_write(*state,
                          "sleep 1000 & echo JOB=$!; (trap '' HUP; exec sleep 1001) & echo STUBBORN=$!;"
                          " echo SHELL=$$\n")
                    .ok());
    // SHELL is printed last, so once its number has arrived those of both jobs are in the output
    // too.
    ASSERT_TRUE(app.wait_until([](const auto& events) { return number_after(FakeApp::joined(events), "SHELL") > 0; }))
        << app.output();
    const std::string out = app.output();
    // bash prints this complaint when it cannot control its terminal.
    EXPECT_EQ(out.find("no job control"), std::string::npos) << out;
    const pid_t job = number_after(out, "JOB"), stubborn = number_after(out, "STUBBORN"),
                shell_pid = number_after(out, "SHELL");
    ASSERT_GT(job, 0);
    ASSERT_GT(stubborn, 0);

    ASSERT_TRUE(pty_kill(*state).ok());
    ASSERT_TRUE(app.wait_for_exits(1));
    // The shell is a child of this process and must be collected, so a zombie fails. The jobs pass
    // to another parent once the shell is gone, and when that parent collects them is not up to
    // this code.
    EXPECT_TRUE(wait_gone(shell_pid, /*zombie_allowed=*/false)) << "the shell was not collected";
    EXPECT_TRUE(wait_gone(job, true));
    EXPECT_TRUE(wait_gone(stubborn, true));
    EXPECT_EQ(app.events().back().name, "pty:exit");
    EXPECT_TRUE(app.events().back().payload.is_null());
    EXPECT_EQ(app.exits(), 1);
}

// At exit no reader thread is left to kill what ignores the hang-up after the
// grace: the exit path does it before it returns.
TEST_F(PtySessionTest, EndingBeforeExitLeavesNoProgramThatIgnoresTheHangUp) {
    ScopedEnv shell("SHELL", "/bin/bash");
    ASSERT_TRUE(start(tool("powershell")).ok());
    // An ignored signal stays ignored across fork and exec, so the shell and its sleep both
    // outlast the hang-up and need the kill.
    ASSERT_TRUE(pty_write(*state, "trap '' HUP; (exec sleep 1001) & echo STUBBORN=$!; echo SHELL=$$\n").ok());
    ASSERT_TRUE(app.wait_until([](const auto& events) { return number_after(FakeApp::joined(events), "SHELL") > 0; }))
        << app.output();
    const std::string out = app.output();
    const pid_t stubborn = number_after(out, "STUBBORN"), shell_pid = number_after(out, "SHELL");
    ASSERT_GT(stubborn, 0);

    pty_end_before_exit(*state);
    // The first check runs right after the return and accepts a pending kill. The second gives the
    // system time to finish it.
    for (const pid_t pid : {shell_pid, stubborn}) {
        EXPECT_TRUE(gone_or_killed(pid)) << pid << " outlived the exit path";
        EXPECT_TRUE(wait_gone(pid, true));
    }
    EXPECT_TRUE(pty_write(*state, "x").ok()) << "the slot is empty afterwards";
}

TEST_F(PtySessionTest, AProgramThatEndsItselfSendsOneExitAndStaysInTheSlot) {
    ASSERT_TRUE(start(tool("cmd")).ok());
    ASSERT_TRUE(pty_write(*state, "echo BYE; exit\n").ok());
    ASSERT_TRUE(app.wait_for_exits(1));
    EXPECT_NE(app.output().find("BYE"), std::string::npos);
    {
        // The inner scope gives the slot back before the resize and the kill below, which lock it
        // themselves.
        auto slot = state->session->lock();
        ASSERT_TRUE(slot.ok());
        EXPECT_TRUE(slot.value()->has_value());
    }
    EXPECT_TRUE(pty_resize(*state, 90, 30).ok());
    EXPECT_TRUE(pty_kill(*state).ok());
    auto slot = state->session->lock();
    ASSERT_TRUE(slot.ok());
    EXPECT_FALSE(slot.value()->has_value());
}

TEST_F(PtySessionTest, ASecondStartEndsTheFirstSession) {
    ASSERT_TRUE(start(tool("cmd")).ok());
    ASSERT_TRUE(pty_write(*state, "echo FIRST=$$\n").ok());
    ASSERT_TRUE(app.wait_until([](const auto& events) { return number_after(FakeApp::joined(events), "FIRST") > 0; }));
    const pid_t first = number_after(app.output(), "FIRST");
    ASSERT_TRUE(start(tool("cmd")).ok());
    // This exit belongs to the first session. The second one is still running and answers the sum
    // below.
    ASSERT_TRUE(app.wait_for_exits(1));
    EXPECT_TRUE(wait_gone(first, false));
    // The echo of the typed line shows the sum and not its result, so "42" can only come from the
    // shell having run it.
    ASSERT_TRUE(pty_write(*state, "echo $((6*7))\n").ok());
    ASSERT_TRUE(app.wait_for_output("42\r\n")) << app.output();
    EXPECT_EQ(app.exits(), 1);
    ASSERT_TRUE(pty_kill(*state).ok());
    ASSERT_TRUE(app.wait_for_exits(2));
}

// The page tells one program's output from the next one's by the exit between.
// The program writes without end and each event is slow to send, so its
// reader is still busy when the end comes.
TEST_F(PtySessionTest, AKillOrAStartReturnsOnlyOnceTheEndedSessionsExitIsSent) {
    app.data_delay = std::chrono::milliseconds(30);
    // Even rounds end the session with a kill, odd rounds with a second start.
    const std::function<Result<void>()> ends[] = {[&] { return pty_kill(*state); }, [&] { return start(tool("cmd")); }};
    int exits = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const auto& end = ends[round % 2];
        ASSERT_TRUE(start(tool("cmd")).ok());
        ASSERT_TRUE(pty_write(*state, "yes\n").ok());
        ASSERT_TRUE(app.wait_for_output("y\r\ny\r\ny\r\n"));
        ASSERT_TRUE(end().ok());
        // Reads the count without waiting, because the exit has to be there by the time the call
        // returns.
        EXPECT_EQ(app.exits(), ++exits);
        EXPECT_EQ(app.events().back().name, "pty:exit");
        ASSERT_TRUE(pty_kill(*state).ok());
        // A round that ended with a start leaves a second session, whose exit the kill above adds.
        // Round 0 leaves the count at 1; round 1 brings it to 2 at its end and to 3 here.
        exits = app.exits();
    }
}

TEST_F(PtySessionTest, AFailedStartReportsTheErrorAndLeavesNoSession) {
    ASSERT_TRUE(start(tool("cmd")).ok());
    PtyStartArgs args = tool("cmd");
    // The folder does not exist, so the new program cannot start, yet the session before it is
    // ended all the same.
    args.cwd = "/nonexistent-folder";
    auto started = start(args);
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), "No such file or directory (os error 2)");
    ASSERT_TRUE(app.wait_for_exits(1));  // the earlier session has ended
    EXPECT_TRUE(pty_write(*state, "echo nobody\n").ok());
    auto slot = state->session->lock();
    ASSERT_TRUE(slot.ok());
    EXPECT_FALSE(slot.value()->has_value());
}

TEST_F(PtySessionTest, AgentArgumentsArriveLiterallyAndTheShellStaysAfterwards) {
    TempDir folder;
    const auto bin = folder.path() / "bin";
    std::filesystem::create_directory(bin);
    // Stands in for the agent: prints each argument on a line of its own between < and >, so
    // double spaces and an empty argument stay visible.
    write_script(bin / "claude", "for a in \"$@\"; do printf '<%s>\\n' \"$a\"; done; echo AGENT-DONE\n");
    ScopedEnv shell("SHELL", "/bin/sh");

    PtyStartArgs args = tool("claude");
    args.cwd = folder.str();
    const std::string document = "a$(touch x)&b.md";
    args.claude_args = std::vector<std::string>{"--append", document, "two  words", "semi;colon `id`", ""};
    // The script's folder comes first in PATH, so "claude" finds it before any installed program
    // of that name.
    args.env = std::map<std::string, std::string>{{"PATH", bin.string() + ":" + std::getenv("PATH")}};
    ASSERT_TRUE(start(args).ok());
    // The page learns that the agent ended, and then the shell reads.
    ASSERT_TRUE(app.wait_for_output(std::string("AGENT-DONE\r\n") + kAgentEndedSignal)) << app.output();
    const std::string out = app.output();
    for (const std::string expected : {"<--append>", "<a$(touch x)&b.md>", "<two  words>", "<semi;colon `id`>", "<>"})
        EXPECT_NE(out.find(expected + "\r\n"), std::string::npos) << expected << " in " << out;
    // Had a shell expanded the argument, touch would have made this file in the working folder.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "x"));

    ASSERT_TRUE(pty_write(*state, "echo STAYED-$((1+1))\n").ok());
    ASSERT_TRUE(app.wait_for_output("STAYED-2")) << app.output();
}

TEST_F(PtySessionTest, EnvironmentIsAddedAndTermIsSet) {
    // The test process already has this variable, so the check below shows that the session's
    // value replaces an inherited one. TERM is not passed at all and still arrives.
    ScopedEnv inherited("ORADEL_INHERITED", "old");
    PtyStartArgs args = tool("cmd");
    args.env = std::map<std::string, std::string>{{"ORADEL_INHERITED", "new"}, {"ORADEL_PROBE", "v 1"}};
    ASSERT_TRUE(start(args).ok());
    ASSERT_TRUE(pty_write(*state, "echo \"[$ORADEL_PROBE|$ORADEL_INHERITED|$TERM]\"\n").ok());
    ASSERT_TRUE(app.wait_for_output("[v 1|new|xterm-256color]")) << app.output();
}

TEST_F(PtySessionTest, CharactersSplitBetweenReadsArriveWhole) {
    ASSERT_TRUE(start(tool("cmd")).ok());
    // The character's three bytes are E2 82 AC. The first two are printed, and the pause makes it
    // likely that they are read before the last one follows, so they have to be held back until it
    // comes.
    ASSERT_TRUE(pty_write(*state, "printf '[\\342\\202'; sleep 0.3; printf '\\254]\\n'\n").ok());
    ASSERT_TRUE(app.wait_for_output("]\r\n")) << app.output();
    EXPECT_NE(app.output().find("[\xE2\x82\xAC]"), std::string::npos) << app.output();
    EXPECT_EQ(app.output().find("\xEF\xBF\xBD"), std::string::npos) << app.output();
}

TEST_F(PtySessionTest, OutputEndingInsideACharacterEndsWithOneReplacement) {
    ASSERT_TRUE(start(tool("cmd")).ok());
    ASSERT_TRUE(pty_write(*state, "printf 'END\\342\\202'; exit\n").ok());
    ASSERT_TRUE(app.wait_for_exits(1));
    const auto events = app.events();
    ASSERT_GE(events.size(), 2u);
    // The exit is the last event, so the final data event is the one before it. The unfinished
    // bytes must be sent ahead of the exit.
    const auto& last_data = events[events.size() - 2];
    ASSERT_EQ(last_data.name, "pty:data");
    const std::string out = app.output();
    // Three bytes for END and three for the replacement character, which stands for both leftover
    // bytes together.
    ASSERT_GE(out.size(), 6u);
    EXPECT_EQ(out.substr(out.size() - 6), "END\xEF\xBF\xBD") << out;
}

TEST_F(PtySessionTest, ALargePasteIntoAProgramThatDoesNotReadNeverBlocks) {
    ASSERT_TRUE(start(tool("cmd")).ok());
    ASSERT_TRUE(pty_write(*state, "sleep 30\n").ok());
    std::string paste;
    // Adds up to 1,028,890 bytes, far more than a terminal's input buffer holds while sleep reads
    // nothing. What does not fit must wait in the session's queue while the write returns.
    for (int i = 0; i < 40000; ++i) paste += "line of pasted text " + std::to_string(i) + "\n";
    ASSERT_TRUE(pty_write(*state, paste).ok());
    ASSERT_TRUE(pty_write(*state, "and more\n").ok());
    {
        auto slot = state->session->lock();
        ASSERT_TRUE(slot.ok());
        // Locks the slot first and then the writer inside it.
        auto writer = (*slot.value())->writer->lock();
        ASSERT_TRUE(writer.ok());
        EXPECT_GT(writer.value()->queued(), 0u) << "the terminal took everything at once";
    }
    ASSERT_TRUE(pty_kill(*state).ok());
    ASSERT_TRUE(app.wait_for_exits(1));
}

TEST_F(PtySessionTest, AnEmptyWriteSucceeds) {
    ASSERT_TRUE(start(tool("cmd")).ok());
    EXPECT_TRUE(pty_write(*state, "").ok());
}

TEST_F(PtySessionTest, AHolderThatThrowsPoisonsTheSlotForEveryCommand) {
    try {
        auto slot = state->session->lock();
        ASSERT_TRUE(slot.ok());
        // The guard is released while the exception unwinds, and that is what marks the lock as
        // poisoned.
        throw std::runtime_error("failed while holding the slot");
    } catch (const std::runtime_error&) {}
    auto started = start(tool("cmd"));
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), kPoisoned);
    // The kill is refused as well, so nothing here empties the slot or clears the mark.
    for (const auto& result : {pty_write(*state, "x"), pty_resize(*state, 80, 24), pty_kill(*state)}) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), kPoisoned);
    }
    EXPECT_TRUE(app.events().empty());
}

TEST_F(PtySessionTest, APoisonedWriterRefusesOnlyThatSessionsInput) {
    ASSERT_TRUE(start(tool("cmd")).ok());
    std::shared_ptr<Poisonable<PtyInput>> input;
    {
        auto slot = state->session->lock();
        ASSERT_TRUE(slot.ok());
        // Takes a share of the writer and lets the slot go, so the exception below poisons the
        // writer's lock alone.
        input = (*slot.value())->writer;
    }
    try {
        auto writer = input->lock();
        ASSERT_TRUE(writer.ok());
        throw std::runtime_error("failed while writing");
    } catch (const std::runtime_error&) {}
    // Drops the test's share, so the writer does not outlive its session because of this test.
    input.reset();
    auto written = pty_write(*state, "echo x\n");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), kPoisoned);
    EXPECT_TRUE(pty_resize(*state, 100, 30).ok());

    // A new session brings its own writer, so input works again. That the start succeeds also
    // shows that the slot was not poisoned.
    ASSERT_TRUE(start(tool("cmd")).ok());
    ASSERT_TRUE(pty_write(*state, "echo FRESH-$((2+3))\n").ok());
    ASSERT_TRUE(app.wait_for_output("FRESH-5")) << app.output();
}

}  // namespace
}  // namespace oradel::pty
