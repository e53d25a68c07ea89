#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <future>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "fake_app.h"
#include "pty/output_flow.h"
#include "pty/pty.h"
#include "pty/pty_state.h"

namespace oradel::pty {
namespace {

using namespace std::chrono_literals;
using oradel::testing::FakeApp;

TEST(OutputFlow, CountsTextAsThePagesStringsDo) {
    const struct {
        std::string text;
        std::size_t units;
    } cases[] = {
        {"", 0},
        {"plain", 5},
        {"\xC3\xA9t\xC3\xA9", 3},         // two-byte characters
        {"\xE2\x82\xAC\xE2\x94\x80", 2},  // three-byte characters
        {"a\xF0\x9F\x98\x80"
         "b",
         4},                  // outside the BMP: a surrogate pair
        {"\xEF\xBF\xBD", 1},  // the replacement character
    };
    for (const auto& c : cases) EXPECT_EQ(utf16_length(c.text), c.units) << c.text;
}

TEST(OutputFlow, AWaitAboveTheBoundEndsOnlyOnceHalfIsAcknowledged) {
    OutputFlow flow(100);
    flow.sent(100);
    EXPECT_TRUE(flow.wait_for_room()) << "at the bound there is still room";
    flow.sent(60);
    auto waiting = std::async(std::launch::async, [&] { return flow.wait_for_room(); });
    ASSERT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
    flow.acknowledged(100);  // 60 left: within the bound, but above half of it
    EXPECT_EQ(waiting.wait_for(150ms), std::future_status::timeout);
    flow.acknowledged(10);
    ASSERT_EQ(waiting.wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(waiting.get());
    flow.acknowledged(1000);
    EXPECT_EQ(flow.unacknowledged(), 0u) << "an acknowledgement beyond what was sent clears the count";
}

TEST(OutputFlow, CloseEndsAWait) {
    OutputFlow flow(10);
    flow.sent(11);
    auto waiting = std::async(std::launch::async, [&] { return flow.wait_for_room(); });
    EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
    flow.close();
    ASSERT_EQ(waiting.wait_for(20s), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
}

// A program that counts 1, 2, 3, ... one number a line and never stops; it
// first says its pid, the same as the counter's once the shell is replaced.
constexpr std::string_view kCounter = "exec sh -c 'echo pid=$$; exec seq 999999999'\n";

// True while text is the counting from its start, its last line perhaps cut
// short: nothing lost, doubled or out of order.
bool counts_without_gaps(std::string_view text) {
    for (std::uint64_t next = 1; !text.empty(); ++next) {
        const std::string line = std::to_string(next) + "\r\n";
        if (text.size() < line.size()) return line.starts_with(text);
        if (!text.starts_with(line)) return false;
        text.remove_prefix(line.size());
    }
    return true;
}

// The process sleeps inside a write to its terminal: its output has nowhere to go.
bool blocked_writing(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream stat(proc + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), {});
    const auto close = text.rfind(')');
    if (close == std::string::npos || text.size() < close + 3 || text[close + 2] != 'S') return false;
    std::ifstream syscall(proc + "/syscall");  // "running" when not inside one
    long number = -1;
    std::string fd;
    syscall >> number >> fd;
    return syscall && number == SYS_write && fd == "0x1";
}

template <class Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class PacedSessionTest : public ::testing::Test {
protected:
    void TearDown() override {
        (void)pty_kill(*state);
        EXPECT_TRUE(app.wait_for_exits(1));
    }

    std::size_t sent_units() { return utf16_length(app.output()); }

    std::size_t unacknowledged() {
        auto slot = state->session->lock();
        return slot.ok() && *slot.value() ? (*slot.value())->flow->unacknowledged() : 0;
    }

    // The reader has sent all it counted and is past the bound, so it waits;
    // the program is stuck writing because nobody reads its terminal.
    bool paused(pid_t program, std::size_t acknowledged) {
        const std::size_t sent = sent_units();
        return sent > OutputFlow::kDefaultBound && sent == unacknowledged() + acknowledged && blocked_writing(program);
    }

    // The counter's own first line; the echo of the command has "pid=$$".
    static std::optional<std::smatch> said_pid(const std::string& out) {
        std::smatch match;
        if (!std::regex_search(out, match, std::regex("pid=([0-9]+)\r\n"))) return std::nullopt;
        return match;
    }

    static pid_t counter(const std::string& out) {
        const auto said = said_pid(out);
        return said ? std::stoi((*said)[1]) : -1;
    }

    // The counting, from the line after the counter's pid.
    std::string counting() {
        const std::string out = app.output();
        const auto said = said_pid(out);
        return said ? out.substr(said->position() + said->length()) : std::string();
    }

    FakeApp app;
    std::shared_ptr<PtyState> state = new_pty_state();
};

TEST_F(PacedSessionTest, AProgramThatNeverStopsIsPausedWhileThePageIsBehind) {
    PtyStartArgs args;
    args.cwd = "/";
    args.shell = "cmd";
    ASSERT_TRUE(pty_start(app, *state, args).ok());
    ASSERT_TRUE(pty_write(*state, kCounter).ok());
    ASSERT_TRUE(app.wait_until([](const auto& events) { return counter(FakeApp::joined(events)) > 0; }))
        << app.output();
    const pid_t program = counter(app.output());

    ASSERT_TRUE(eventually([&] { return paused(program, 0); })) << sent_units() << " sent";
    const std::size_t held = sent_units();
    // The last read before the pause takes what is waiting, up to one event.
    EXPECT_LE(held, OutputFlow::kDefaultBound + 64 * 1024) << "the reader went on past the bound";
    EXPECT_TRUE(counts_without_gaps(counting()));

    // Back within the bound but above half of it is not enough.
    const std::size_t partly = held - OutputFlow::kDefaultBound * 3 / 4;
    ASSERT_TRUE(pty_ack(*state, static_cast<std::uint32_t>(partly)).ok());
    ASSERT_TRUE(eventually([&] { return paused(program, partly); })) << sent_units() << " sent";
    EXPECT_EQ(sent_units(), held);

    // Down to half the bound: what waited in the terminal comes out and the
    // program writes on, well past what the terminal could have held.
    ASSERT_TRUE(pty_ack(*state, static_cast<std::uint32_t>(held - partly)).ok());
    ASSERT_TRUE(app.wait_until([&](const auto& events) {
        return utf16_length(FakeApp::joined(events)) > held + OutputFlow::kDefaultBound / 2;
    }));
    EXPECT_TRUE(counts_without_gaps(counting())) << "output lost or out of order across the pause";
}

TEST_F(PacedSessionTest, KillingAPausedSessionEndsItsReader) {
    PtyStartArgs args;
    args.cwd = "/";
    args.shell = "cmd";
    ASSERT_TRUE(pty_start(app, *state, args).ok());
    ASSERT_TRUE(pty_write(*state, "yes\n").ok());
    ASSERT_TRUE(app.wait_until(
        [](const auto& events) { return utf16_length(FakeApp::joined(events)) > OutputFlow::kDefaultBound; }));
    ASSERT_TRUE(pty_kill(*state).ok());
    EXPECT_TRUE(app.wait_for_exits(1));
}

}  // namespace
}  // namespace oradel::pty
