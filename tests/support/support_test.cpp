// Support messages against a loopback server: the body, success and failure
// statuses, a server that never answers, and the stable installation id.

#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>

#include "lib/support/device_id.h"
#include "lib/support/http_status.h"
#include "lib/support/support.h"
#include "tests/plugins/fake_app.h"
#include "tests/plugins/loopback_http_server.h"
#include "tests/plugins/minisign_tool.h"

using namespace oradel;
using namespace oradel::testing;
using namespace std::chrono_literals;

namespace {

// The server's handler reads mutex and answer, so the server is declared after them: it is built
// last and destroyed first. In the same way, app is built on a folder that dir has already made.
class SupportTest : public ::testing::Test {
protected:
    // Each request gets a copy of answer taken under the mutex, so a test can change the next
    // reply while the server runs. The two variables point the code at this server.
    SupportTest()
        : app(dir.path() / "com.merovast.oradel"), server([this](const HttpRequest&) {
              std::lock_guard lock(mutex);
              return answer;
          }) {
        ::setenv("ORADEL_SUPPORT_URL", ("http://127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
        // Generous, for a loopback answer on a busy machine; the silent server's
        // test sets its own.
        ::setenv("ORADEL_SUPPORT_TIMEOUT_MS", "20000", 1);
    }
    ~SupportTest() override {
        ::unsetenv("ORADEL_SUPPORT_URL");
        ::unsetenv("ORADEL_SUPPORT_TIMEOUT_MS");
    }
    // Starts from a fresh answer, so headers set for one status, such as the redirect's Location,
    // do not carry over to the next.
    void answer_with(int status, std::string reason) {
        std::lock_guard lock(mutex);
        answer = HttpAnswer{};
        answer.status = status;
        answer.reason = std::move(reason);
        answer.body = "ignored";
    }

    TempDir dir;
    FakeApp app;
    std::mutex mutex;
    HttpAnswer answer;
    LoopbackHttpServer server;
};

}  // namespace

TEST_F(SupportTest, PostsTheBodyAsJson) {
    // The spaces, quotes and newline must arrive as they were typed, changed by nothing but JSON
    // escaping.
    auto sent = support::support_send(app, "ana@example.com", "  Hello \"there\"\n");
    ASSERT_TRUE(sent.ok()) << sent.error();
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/support");
    EXPECT_EQ(r.headers.at("content-type"), "application/json");
    // A UUID in text form is 36 characters: 32 hex digits and 4 hyphens. Anything after it in the
    // file is left out.
    const auto id = read_file(app.local_data_dir() / "device-id").substr(0, 36);
    EXPECT_TRUE(support::is_uuid_text(id));
    // Compares the whole text, so a change in the order of the fields or in the version fails
    // here.
    EXPECT_EQ(r.body, R"({"app":"oradel","app_version":"0.1.12","device_id":")" + id +
                          R"(","email":"ana@example.com","message":"  Hello \"there\"\n"})");

    ASSERT_TRUE(support::support_send(app, "ana@example.com", "again").ok());
    EXPECT_NE(server.requests()[1].body.find(id), std::string::npos) << "the device id must stay the same";
}

TEST_F(SupportTest, StatusesDecideTheOutcome) {
    const std::pair<int, const char*> ok[] = {{200, "OK"}, {201, "Created"}, {204, "No Content"}};
    for (const auto& [status, reason] : ok) {
        answer_with(status, reason);
        EXPECT_TRUE(support::support_send(app, "a@b.c", "m").ok()) << status;
    }
    // The error text comes from the code's own table and not from the server's reason phrase: 429
    // sent as "Slow Down" is reported as "Too Many Requests", and 599, which has no entry, as
    // unknown.
    const std::tuple<int, const char*, const char*> failed[] = {
        {500, "Internal Server Error", "status 500 Internal Server Error"},
        {404, "Not Found", "status 404 Not Found"},
        {302, "Found", "status 302 Found"},  // redirects are not followed
        {599, "Whatever", "status 599 <unknown status code>"},
        {429, "Slow Down", "status 429 Too Many Requests"},
    };
    for (const auto& [status, reason, text] : failed) {
        answer_with(status, reason);
        if (status == 302) answer.headers = {{"Location", "http://127.0.0.1:1/elsewhere"}};
        auto sent = support::support_send(app, "a@b.c", "m");
        ASSERT_FALSE(sent.ok()) << status;
        EXPECT_EQ(sent.error(), text);
    }
}

TEST_F(SupportTest, ASilentServerTimesOut) {
    {
        std::lock_guard lock(mutex);
        answer.silent = true;
    }
    ::setenv("ORADEL_SUPPORT_TIMEOUT_MS", "400", 1);
    const auto start = std::chrono::steady_clock::now();
    auto sent = support::support_send(app, "a@b.c", "m");
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(sent.ok());
    EXPECT_NE(sent.error().find("timed out"), std::string::npos) << sent.error();
    // The wait is 400 ms; the lower bound allows 50 ms of slack and shows that the call did wait.
    // The upper bound shows that the new value was used and not the fixture's 20 seconds.
    EXPECT_GE(took, 350ms);
    EXPECT_LT(took, 5s);
}

TEST(SupportEndpoint, BuiltInServiceWithTenSeconds) {
    ::unsetenv("ORADEL_SUPPORT_URL");
    ::unsetenv("ORADEL_SUPPORT_TIMEOUT_MS");
    // With neither variable set, the built-in address and timeout apply.
    auto endpoint = support::support_endpoint();
    // rfind from position 0 can match at the start alone, so this tests the prefix.
    EXPECT_EQ(endpoint.url.rfind("https://", 0), 0u);
    EXPECT_TRUE(endpoint.url.ends_with("/api/support"));
    EXPECT_EQ(endpoint.timeout, 10s);
}

TEST(SupportPost, ConnectionFailureGivesTheClientsText) {
    // A port that was just free: nothing listens there.
    std::uint16_t port;
    {
        // The probe is destroyed at the end of this scope, which gives its port back before the
        // message is sent there.
        LoopbackHttpServer probe([](const HttpRequest&) { return HttpAnswer{}; });
        port = probe.port();
    }
    // Passes the address and timeout directly, so the environment plays no part.
    auto sent = support::post_support_message("http://127.0.0.1:" + std::to_string(port) + "/api/support", "{}", 2s);
    ASSERT_FALSE(sent.ok());
    EXPECT_NE(sent.error().find("127.0.0.1"), std::string::npos) << sent.error();
}

TEST(DeviceId, StableAndRepaired) {
    TempDir dir;
    // Neither folder exists yet, so the first call has to create both to be able to keep the id.
    const auto data = dir.path() / "nested" / "com.merovast.oradel";
    const auto first = support::device_id(data);
    EXPECT_TRUE(support::is_uuid_text(first));
    // Eight digits, a hyphen, four digits and a hyphen come first, so index 14 is the start of the
    // third group, which holds the version.
    EXPECT_EQ(first[14], '4');  // version 4
    EXPECT_EQ(support::device_id(data), first);

    // A file that holds no valid id is replaced by a new one, and the last check shows that the
    // new id was stored.
    write_file(data / "device-id", "garbage");
    const auto repaired = support::device_id(data);
    EXPECT_TRUE(support::is_uuid_text(repaired));
    EXPECT_NE(repaired, first);
    EXPECT_EQ(support::device_id(data), repaired);
}

TEST(HttpStatus, Texts) {
    EXPECT_EQ(support::status_text(404), "404 Not Found");
    EXPECT_EQ(support::status_text(500), "500 Internal Server Error");
    // The table spells this one without a hyphen. 299 has no entry, so it gets the placeholder
    // although it is in the success range.
    EXPECT_EQ(support::status_text(203), "203 Non Authoritative Information");
    EXPECT_EQ(support::status_text(299), "299 <unknown status code>");
}
