/*
 * Checks the queue that gathers events from several threads and hands them to the page in batches,
 * and the plugin through which the page starts and stops listening. A push returns true when the
 * caller has to arrange a flush, and take then returns a script that delivers what is queued, with
 * long texts set apart in a body. Events without a listener are dropped at the push, so listen has
 * to come first.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/event_plugin.h"
#include "host/event_queue.h"
#include "tests/host/fake_app.h"

namespace oradel::host {
namespace {

// The arguments of a delivery script's deliver call.
nlohmann::json arguments_of(const std::string& script) {
    // Cuts off the call and its closing two characters, then wraps the rest in brackets so that
    // the arguments parse as one array: deliver([["e",1]],7); becomes [[["e",1]],7]. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    const std::string prefix = "window.__ORADEL__&&window.__ORADEL__.deliver(";
    EXPECT_TRUE(script.starts_with(prefix)) << script;
    EXPECT_TRUE(script.ends_with(");")) << script;
    return nlohmann::json::parse("[" + script.substr(prefix.size(), script.size() - prefix.size() - 2) + "]");
}

// The [event, payload] pairs inside a delivery script.
nlohmann::json batch_of(const std::string& script) { return arguments_of(script)[0]; }

TEST(EventQueue, DeliversOnlyEventsThePageListensTo) {
    EventQueue queue;
    // False covers two cases, no listener or a flush already asked for. Here nobody listens, and
    // the event is dropped rather than kept for later, as the batch below holds only "a".
    EXPECT_FALSE(queue.push("pty:data", "early"));
    queue.listen("pty:data", 1);
    EXPECT_TRUE(queue.push("pty:data", "a"));
    EXPECT_FALSE(queue.push("open-file", "/x.md"));
    EXPECT_EQ(batch_of(queue.take().script), nlohmann::json::parse(R"([["pty:data","a"]])"));
    queue.unlisten("pty:data", 1);
    EXPECT_FALSE(queue.push("pty:data", "late"));
    EXPECT_EQ(queue.take().script, "");
}

TEST(EventQueue, OneFlushPerBurstAndOrderKept) {
    EventQueue queue;
    queue.listen("pty:data", 1);
    int flushes = 0;
    // Each true adds one, so the sum counts the flushes asked for. Only the first push finds the
    // queue idle.
    for (int i = 0; i < 5000; ++i) flushes += queue.push("pty:data", std::to_string(i));
    EXPECT_EQ(flushes, 1);

    std::vector<std::string> seen;
    int scripts = 0;
    // Takes until an empty script signals that nothing is left. A pair such as ["pty:data","1234"]
    // needs about 20 bytes, so 5000 of them come to nearly 100 KB and cannot fit one script of 64
    // KiB.
    for (std::string s; !(s = queue.take(64 * 1024).script).empty(); ++scripts)
        for (const auto& pair : batch_of(s)) seen.push_back(pair[1].get<std::string>());
    ASSERT_EQ(seen.size(), 5000u);
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(seen[i], std::to_string(i));
    EXPECT_GT(scripts, 1);  // split at the size limit
    EXPECT_LT(scripts, 10);
    // Idle again: the next event asks for a new flush.
    EXPECT_TRUE(queue.push("pty:data", "next"));
}

TEST(EventQueue, PayloadsAreJsonEncodedNeverSpliced) {
    EventQueue queue;
    queue.listen("pty:data", 1);
    // The text tries to close the string and the call, and carries a line separator, a closing
    // script tag and a byte that is not UTF-8. It must come back as plain data, with the bad byte
    // replaced by U+FFFD.
    const std::string hostile = "\"]);alert(1);//\u2028</script>\xff";
    queue.push("pty:data", hostile);
    queue.push("pty:data", nullptr);
    const auto batch = batch_of(queue.take().script);
    EXPECT_EQ(batch[0][1], "\"]);alert(1);//\u2028</script>\xEF\xBF\xBD");
    EXPECT_TRUE(batch[1][1].is_null());
}

TEST(EventQueue, LargeTextsTravelRawInOneBodyKeepingTheirPlace) {
    EventQueue queue;
    queue.listen("pty:data", 1);
    queue.listen("pty:exit", 1);
    // Six bytes longer than kBodyText, so it goes into the body. Its quote and its invalid byte
    // must arrive there unchanged, whereas in a script that byte would be replaced.
    const std::string first = std::string(EventQueue::kBodyText, 'a') + "\"]);\n\xff";
    const std::string second(5000, 'b');
    queue.push("pty:data", first);
    queue.push("pty:data", "echo");
    queue.push("pty:data", second);
    queue.push("pty:exit", nullptr);
    queue.push("pty:data", std::string(3000, 'c'));

    // A body of at most 8000 bytes: the third text waits for the next delivery.
    const Delivery one = queue.take(512 * 1024, 8000);
    const auto args = arguments_of(one.script);
    // A text in the body leaves its length in bytes and a 1 in the batch, so the page can cut the
    // body apart in order: the first text, then 5000 bytes. Short events stay inline between them,
    // which keeps the overall order.
    EXPECT_EQ(args[0], nlohmann::json::parse(R"([["pty:data",)" + std::to_string(first.size()) +
                                             R"(,1],["pty:data","echo"],["pty:data",5000,1],["pty:exit",null]])"));
    // The second argument links the script to its body, and the number differs between deliveries
    // so that two bodies cannot be mixed up.
    EXPECT_EQ(args[1], one.body_id);
    EXPECT_EQ(one.body, first + second);

    const Delivery two = queue.take(512 * 1024, 8000);
    EXPECT_EQ(batch_of(two.script), nlohmann::json::parse(R"([["pty:data",3000,1]])"));
    EXPECT_EQ(two.body, std::string(3000, 'c'));
    EXPECT_NE(two.body_id, one.body_id);

    // One byte below kBodyText stays inline: the call has a single argument and body_id is 0,
    // which stands for no body.
    queue.push("pty:data", std::string(EventQueue::kBodyText - 1, 'd'));
    const Delivery small = queue.take();
    EXPECT_EQ(arguments_of(small.script).size(), 1u) << "no body for short texts";
    EXPECT_EQ(small.body_id, 0u);
}

TEST(EventQueue, KeepsEachThreadsOrderUnderConcurrentEmits) {
    EventQueue queue;
    queue.listen("e", 1);
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // The payload is the array [t, i], naming the thread and its running number.
            for (int i = 0; i < kEach; ++i) queue.push("e", {t, i});
        });
    for (auto& th : threads) th.join();
    std::vector<int> next(kThreads, 0);
    for (std::string s; !(s = queue.take().script).empty();)
        for (const auto& pair : batch_of(s)) {
            // How the threads interleave is left open, so each has its own counter. A lost,
            // repeated or swapped event breaks the sequence of its thread, and the final check
            // catches events missing at the end.
            const int t = pair[1][0], i = pair[1][1];
            EXPECT_EQ(i, next[t]++);
        }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kEach);
}

TEST(EventQueue, ResetDropsListenersAndQueuedEvents) {
    EventQueue queue;
    queue.listen("open-file", 3);
    queue.push("open-file", "/a.md");
    // Listeners go together with the queued events, so after a reset the page has to listen again
    // before anything is queued.
    queue.reset();
    EXPECT_FALSE(queue.listening("open-file"));
    EXPECT_EQ(queue.take().script, "");
}

TEST(EventPlugin, ListenAndUnlistenCountHandlers) {
    EventQueue queue;
    PluginRegistry registry;
    register_event_plugin(registry, queue);
    testing::FakeApp app;
    // Runs the registered handler directly and returns the reply object it was given, so result
    // and error can be read after the call.
    auto call = [&](const char* key, nlohmann::json args) {
        auto reply = std::make_shared<testing::RecordingReply>();
        (*registry.find(key))(app, Invocation{key, std::move(args), {}, reply});
        return reply;
    };
    {
        auto r = call("plugin:event|listen", {{"event", "open-file"}, {"handler", 4}});
        // Listening answers with the handler's number as JSON text, and the same number is passed
        // back as eventId to stop.
        EXPECT_EQ(r->result, "4") << r->error;
    }
    EXPECT_EQ(call("plugin:event|listen", {{"event", "open-file"}, {"handler", 5}})->result, "5");
    EXPECT_EQ(call("plugin:event|unlisten", {{"event", "open-file"}, {"eventId", 4}})->result, "null");
    // One of two handlers is gone, but the event stays live until the last one leaves.
    EXPECT_TRUE(queue.listening("open-file"));
    call("plugin:event|unlisten", {{"event", "open-file"}, {"eventId", 5}});
    EXPECT_FALSE(queue.listening("open-file"));

    struct Bad {
        const char* key;
        nlohmann::json args;
        const char* error;
    };
    // Each row breaks one argument: a missing event, a name with a space, a missing handler and a
    // negative id. The whole error text is compared, so a change of wording shows up here.
    const Bad bad[] = {
        {"plugin:event|listen",
         {{"handler", 1}},
         "invalid args `event` for command `listen`: command listen missing required key event"},
        {"plugin:event|listen",
         {{"event", "a b"}, {"handler", 1}},
         "invalid args `event` for command `listen`: Event name must include only alphanumeric characters, `-`, "
         "`/`, `:` and `_`."},
        {"plugin:event|listen",
         {{"event", "x"}},
         "invalid args `handler` for command `listen`: command listen missing required key handler"},
        {"plugin:event|unlisten",
         {{"event", "x"}, {"eventId", -1}},
         "invalid args `eventId` for command `unlisten`: expected a non-negative whole number"},
    };
    for (const auto& b : bad) EXPECT_EQ(call(b.key, b.args)->error, b.error);
}

}  // namespace
}  // namespace oradel::host
