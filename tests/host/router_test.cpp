/*
 * Checks how a router takes an invocation from command name to reply, using recording replies and
 * handlers that log what ran. Plugin commands are checked against an access policy before their
 * handler is looked up, while other commands go to one callback that says whether it took them. A
 * fixture covers calls that are answered before route returns. A separate test queues main-thread
 * work by hand to prove that order holds when a long argument text is parsed elsewhere. The last
 * test calls the argument parser directly on a borrowed buffer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "host/router.h"
#include "tests/host/fake_app.h"

namespace oradel::host {
namespace {

// Grants a key only on an exact match; the transparent std::less<> lets contains take a
// string_view without building a std::string.
class AllowList final : public AccessPolicy {
public:
    explicit AllowList(std::set<std::string, std::less<>> keys) : keys_(std::move(keys)) {}
    bool allows(std::string_view key) const override { return keys_.contains(key); }

private:
    std::set<std::string, std::less<>> keys_;
};

// The handlers and app_commands capture this and append to ran, so a test can tell a call that ran
// from one that only got an answer.
class RouterTest : public ::testing::Test {
protected:
    RouterTest() {
        plugins.add("plugin:fs|remove", [this](App&, Invocation inv) {
            ran.push_back(inv.command);
            inv.reply->resolve_null();
        });
        plugins.add("plugin:fs|rename", [this](App&, Invocation inv) {
            ran.push_back(inv.command);
            inv.reply->resolve_null();
        });
    }

    // The reply is read as soon as route returns, so this helper suits only calls that are
    // answered within route.
    std::shared_ptr<testing::RecordingReply> call(Router& router, std::string command,
                                                  nlohmann::json args = nlohmann::json::object()) {
        auto reply = std::make_shared<testing::RecordingReply>();
        router.route(app, Invocation{std::move(command), std::move(args), {}, reply});
        return reply;
    }

    // Returning false means the command was not taken, which the router turns into a "not found"
    // error.
    Router::AppCommands app_commands = [this](App&, Invocation& inv) {
        if (inv.command != "echo") return false;
        ran.push_back(inv.command);
        inv.reply->resolve(inv.args);
        return true;
    };

    testing::FakeApp app;
    PluginRegistry plugins;
    // Deliberately out of step with the registered handlers: rename has a handler but no grant,
    // and dialog|open has a grant but no handler, so each refusal can be provoked separately.
    AllowList policy{{"plugin:fs|remove", "plugin:dialog|open"}};
    std::vector<std::string> ran;
};

TEST_F(RouterTest, RoutesAllowedPluginKeysAndAppCommands) {
    Router router(&policy, plugins, app_commands);
    EXPECT_EQ(call(router, "plugin:fs|remove")->result, "null");
    EXPECT_EQ(call(router, "echo", {{"a", 1}})->result, R"({"a":1})");
    EXPECT_EQ(ran, (std::vector<std::string>{"plugin:fs|remove", "echo"}));
}

TEST_F(RouterTest, RefusalsRunNothing) {
    Router router(&policy, plugins, app_commands);
    struct Case {
        const char* command;
        const char* error;
    };
    // Names match case-sensitively, so "Echo" misses the "echo" command, and an empty name leaves
    // two spaces in the message.
    const Case cases[] = {
        // Registered, but not granted: the policy comes first.
        {"plugin:fs|rename", "Command plugin:fs|rename not allowed by ACL"},
        {"plugin:fs|copy_file", "Command plugin:fs|copy_file not allowed by ACL"},
        // Granted, but no handler.
        {"plugin:dialog|open", "Command plugin:dialog|open not found"},
        {"nosuch", "Command nosuch not found"},
        {"Echo", "Command Echo not found"},
        {"", "Command  not found"},
    };
    for (const auto& c : cases) EXPECT_EQ(call(router, c.command)->error, c.error) << c.command;
    EXPECT_TRUE(ran.empty());
}

TEST_F(RouterTest, WithoutPolicyOrCommandsEverythingIsRefused) {
    // A null policy grants nothing, so even the registered remove handler is refused; a null
    // callback takes no command.
    Router router(nullptr, plugins, nullptr);
    EXPECT_EQ(call(router, "plugin:fs|remove")->error, "Command plugin:fs|remove not allowed by ACL");
    EXPECT_EQ(call(router, "echo")->error, "Command echo not found");
    EXPECT_TRUE(ran.empty());
}

TEST_F(RouterTest, PluginsGetParsedArgumentsAndAppCommandsTheTextToParseWhereTheyRun) {
    std::string seen;
    // The fixture's policy already grants this key but registers no handler for it, which leaves
    // the test free to add its own.
    plugins.add("plugin:dialog|open", [&](App&, Invocation inv) {
        seen = inv.args.dump();
        inv.reply->resolve_null();
    });
    Router router(&policy, plugins, [&](App&, Invocation& inv) {
        seen = inv.args_json;
        inv.reply->resolve_null();
        return true;
    });
    const auto route_text = [&](std::string command, std::string text) {
        auto reply = std::make_shared<testing::RecordingReply>();
        Invocation inv{std::move(command), nlohmann::json::object(), {}, reply};
        inv.args_json = std::move(text);
        router.route(app, std::move(inv));
        return reply;
    };
    route_text("plugin:dialog|open", R"({"a":[1]})");
    EXPECT_EQ(seen, R"({"a":[1]})");
    EXPECT_EQ(route_text("plugin:dialog|open", "{broken")->error, "invalid arguments for command plugin:dialog|open");
    route_text("ide_update_state", R"({"markdown":"x"})");
    EXPECT_EQ(seen, R"({"markdown":"x"})") << "app commands parse their own arguments";
}

// "Main thread" work waits in a list the test runs, as the GTK loop would run it later.
class LaterMainApp final : public oradel::testing::QuietApp {
public:
    // Only queues, even when called on the main thread; the lock is needed because posts can also
    // come from runtime threads.
    void run_on_main(std::function<void()> fn) override {
        std::lock_guard lock(mutex);
        later.push_back(std::move(fn));
    }
    // Runs main-thread work until `done`, waiting for the runtime's posts.
    bool run_until(const std::function<bool()>& done) {
        // Each idle round sleeps 1 ms, so a condition that never comes true ends the wait after
        // roughly five seconds or more instead of hanging the test.
        for (int i = 0; i < 5000 && !done(); i++) {
            std::vector<std::function<void()>> now;
            {
                std::lock_guard lock(mutex);
                // Taking the list out under the lock and running it after release lets a callback
                // call run_on_main again without deadlocking on the non-recursive mutex.
                now.swap(later);
            }
            for (auto& fn : now) fn();
            if (now.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    std::mutex mutex;
    std::vector<std::function<void()>> later;
};

TEST(RouterOrder, ALongArgumentTextIsParsedOffTheMainThreadAndLaterCallsWaitTheirTurn) {
    LaterMainApp app;
    PluginRegistry plugins;
    AllowList policy{{"plugin:fs|write_text_file", "plugin:fs|exists"}};
    std::vector<std::string> ran;
    const auto main_thread = std::this_thread::get_id();
    bool handlers_on_main = true;
    for (const char* key : {"plugin:fs|write_text_file", "plugin:fs|exists"}) {
        plugins.add(key, [&](App&, Invocation inv) {
            handlers_on_main = handlers_on_main && std::this_thread::get_id() == main_thread;
            // Logs the length of "data" rather than its text; a call without that field logs 0.
            ran.push_back(inv.command + " " + std::to_string(inv.args.value("data", std::string()).size()));
            inv.reply->resolve_null();
        });
    }
    Router router(&policy, plugins, [&](App&, Invocation& inv) {
        ran.push_back(inv.command);
        inv.reply->resolve_null();
        return true;
    });
    const auto route_text = [&](std::string command, std::string text) {
        auto reply = std::make_shared<testing::RecordingReply>();
        Invocation inv{std::move(command), nlohmann::json::object(), {}, reply};
        inv.args_json = std::move(text);
        router.route(app, std::move(inv));
        return reply;
    };
    // The data alone has the threshold length, so the JSON wrapped around it takes the whole text
    // past it.
    const std::string long_data(Router::kParseOnRuntimeFrom, 'x');
    const auto write = route_text("plugin:fs|write_text_file", R"({"path":"/a","data":")" + long_data + R"("})");
    EXPECT_TRUE(ran.empty()) << "the long call waits for its parse";
    const auto small = route_text("plugin:fs|write_text_file", R"({"path":"/a","data":"ab"})");
    const auto command = route_text("file_mtime", R"({"path":"/a"})");
    // Long as well as malformed, so its parse error must also keep its place in the queue.
    const auto broken = route_text("plugin:fs|exists", "{" + long_data);
    const auto last = route_text("plugin:fs|exists", R"({"path":"/a"})");
    EXPECT_TRUE(ran.empty()) << "later calls wait behind it";
    // Waiting for the last reply is enough, because calls finish in the order they were routed.
    ASSERT_TRUE(app.run_until([&] { return last->answered; }));
    // Five calls leave four entries: the malformed one is rejected before its handler, so "exists"
    // appears once.
    EXPECT_EQ(ran, (std::vector<std::string>{"plugin:fs|write_text_file " + std::to_string(long_data.size()),
                                             "plugin:fs|write_text_file 2", "file_mtime", "plugin:fs|exists 0"}));
    EXPECT_TRUE(handlers_on_main);
    EXPECT_EQ(write->result, "null");
    EXPECT_EQ(small->result, "null");
    EXPECT_EQ(command->result, "null");
    EXPECT_EQ(broken->error, "invalid arguments for command plugin:fs|exists");
}

// The argument text can stay in the web engine's buffer until the call runs;
// parsing it there releases the buffer, and broken text leaves args alone.
TEST(ParseArgs, ReadsArgumentTextFromABorrowedBufferAndReleasesIt) {
    struct Case {
        const char* text;
        bool parses;
        const char* args;
    };
    // Trailing spaces are accepted but a second object after the first is not; in the failing rows
    // args must still hold the initial {"kept":1}.
    const Case cases[] = {
        {R"({"markdown":"\u00e9 x","filePath":null})", true, R"({"filePath":null,"markdown":"é x"})"},
        {R"({"markdown":"x"}  )", true, R"({"markdown":"x"})"},
        {R"({"markdown":"x")", false, R"({"kept":1})"},
        {R"({"a":1}{"b":2})", false, R"({"kept":1})"},
    };
    for (const auto& c : cases) {
        // The buffer is bigger than the text: only the view's bytes count.
        auto buffer = std::make_shared<std::string>(std::string(c.text) + "{\"trailing\":1}");
        std::weak_ptr<std::string> alive = buffer;
        Invocation inv{"ide_update_state", nlohmann::json{{"kept", 1}}, {}, nullptr};
        // The view has to be taken before the move below, which leaves buffer null; the string
        // itself stays where it is.
        inv.args_text = std::string_view(*buffer).substr(0, std::strlen(c.text));
        inv.args_owner = std::move(buffer);
        EXPECT_EQ(parse_args(inv), c.parses) << c.text;
        EXPECT_EQ(inv.args, nlohmann::json::parse(c.args)) << c.text;
        // Success drops the only owner, so the weak pointer expires; after a failure the
        // invocation still holds the buffer.
        EXPECT_EQ(alive.expired(), c.parses) << c.text;
    }
}

}  // namespace
}  // namespace oradel::host
