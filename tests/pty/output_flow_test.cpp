#include <chrono>
#include <future>
#include <string>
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
        {"\xC3\xA9t\xC3\xA9", 3},           // two-byte characters
        {"\xE2\x82\xAC\xE2\x94\x80", 2},    // three-byte characters
        {"a\xF0\x9F\x98\x80" "b", 4},       // outside the BMP: a surrogate pair
        {"\xEF\xBF\xBD", 1},                // the replacement character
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
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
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
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
}

class PacedSessionTest : public ::testing::Test {
protected:
    void TearDown() override {
        (void)pty_kill(*state);
        EXPECT_TRUE(app.wait_for_exits(1));
    }

    std::size_t sent_units() { return utf16_length(app.output()); }

    // The output has stopped growing for a while.
    std::size_t settled_units() {
        std::size_t before = sent_units();
        for (;;) {
            std::this_thread::sleep_for(300ms);
            const std::size_t now = sent_units();
            if (now == before) return now;
            before = now;
        }
    }

    FakeApp app;
    std::shared_ptr<PtyState> state = new_pty_state();
};

TEST_F(PacedSessionTest, AProgramThatNeverStopsIsPausedWhileThePageIsBehind) {
    PtyStartArgs args;
    args.cwd = "/";
    args.shell = "cmd";
    ASSERT_TRUE(pty_start(app, *state, args).ok());
    ASSERT_TRUE(pty_write(*state, "yes 0123456789abcdefghijklmnopqrstuvwxyz\n").ok());

    ASSERT_TRUE(app.wait_until([](const auto& events) {
        return utf16_length(FakeApp::joined(events)) > OutputFlow::kDefaultBound;
    }));
    const std::size_t paused = settled_units();
    EXPECT_LE(paused, OutputFlow::kDefaultBound + 64 * 1024) << "the reader went on past the bound";

    // Acknowledging a little is not enough; down to half the bound lets it go on.
    ASSERT_TRUE(pty_ack(*state, 1000).ok());
    EXPECT_EQ(settled_units(), paused);
    const std::size_t events_before = app.events().size();
    ASSERT_TRUE(pty_ack(*state, static_cast<std::uint32_t>(paused)).ok());
    ASSERT_TRUE(app.wait_until([&](const auto& events) { return events.size() > events_before; }));
    const auto events = app.events();
    EXPECT_GT(events[events_before].payload.template get<std::string>().size(), 4096u)
        << "output that waited during the pause came one read at a time";
    EXPECT_GT(settled_units(), paused);
}

TEST_F(PacedSessionTest, KillingAPausedSessionEndsItsReader) {
    PtyStartArgs args;
    args.cwd = "/";
    args.shell = "cmd";
    ASSERT_TRUE(pty_start(app, *state, args).ok());
    ASSERT_TRUE(pty_write(*state, "yes\n").ok());
    ASSERT_TRUE(app.wait_until([](const auto& events) {
        return utf16_length(FakeApp::joined(events)) > OutputFlow::kDefaultBound;
    }));
    ASSERT_TRUE(pty_kill(*state).ok());
    EXPECT_TRUE(app.wait_for_exits(1));
}

}  // namespace
}  // namespace oradel::pty
