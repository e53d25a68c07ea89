// What the endpoint does with requests no well-behaved agent sends: broken
// HTTP, other hosts and origins, oversized chunk framing, slow and idle clients.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "endpoint_client.h"
#include "ide/shared_state.h"
#include "temp_home.h"

namespace oradel::ide {
namespace {

using namespace std::chrono_literals;
using testing::health_status;
using testing::host_line;
using testing::http_exchange;
using testing::status_of;

// Each test gets a new fixture and so its own endpoint. home is declared first, so it exists
// before SetUp starts the endpoint and is destroyed after handle.
class EndpointGuard : public ::testing::Test {
protected:
    void SetUp() override {
        handle = testing::start_endpoint();
        ASSERT_TRUE(handle);
        port = handle->port;
    }
    testing::TempHome home;
    std::optional<IdeHandle> handle;
    std::uint16_t port = 0;
};

// The oversized cases use 70,000 characters to pass 65,536. The cut-off header also ends our side;
// otherwise the server would have reason to wait for the rest instead of reporting an error.
TEST_F(EndpointGuard, MalformedRequestsAreAnsweredAndTheEndpointLivesOn) {
    const std::string host = host_line(port);
    struct Case {
        const char* name;
        std::string request;
        bool end_our_side;
    } cases[] = {
        {"a bad request line", "x\r\n\r\n", false},
        {"a header over 64 KiB", "GET /health HTTP/1.1\r\n" + host + "X-Big: " + std::string(70'000, 'a') + "\r\n\r\n",
         false},
        {"a URL over 64 KiB", "GET /" + std::string(70'000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", false},
        {"an unknown HTTP version", "GET /health HTTP/2.7\r\n" + host + "\r\n", false},
        {"Content-Length with Transfer-Encoding",
         "POST /mcp HTTP/1.1\r\n" + host + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n", false},
        {"a header cut off by the end of input", "GET /health HTTP/1.1\r\n" + host + "X-Cut: abc", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = http_exchange(port, c.request, c.end_our_side);
        EXPECT_EQ(status_of(answer.reply), 400);
        EXPECT_TRUE(answer.closed);
        // Checked after each case on a new connection, so a request that brings the endpoint down
        // is reported under its own name.
        EXPECT_EQ(health_status(port), 200) << "the endpoint still answers";
    }
}

TEST_F(EndpointGuard, OnlyThisEndpointsLoopbackHostAndOriginsAreServed) {
    const std::string p = std::to_string(port);
    // Port 65535 has no successor, so 1 stands in as the other port.
    const std::string other_port = std::to_string(port == 65535 ? 1 : port + 1);
    // A Host header must appear exactly once and carry this endpoint's port, so even two identical
    // correct ones are refused. Origin may be missing or repeated, but one foreign value is enough
    // for 403, wherever it stands.
    struct Case {
        const char* name;
        std::string headers;
        int status;
    } cases[] = {
        {"the agent's form", "Host: 127.0.0.1:" + p + "\r\n", 200},
        {"localhost", "Host: localhost:" + p + "\r\n", 200},
        {"localhost in capitals", "Host: LOCALHOST:" + p + "\r\n", 200},
        {"no Host", "", 403},
        {"a rebound name", "Host: evil.example:" + p + "\r\n", 403},
        {"no port", "Host: 127.0.0.1\r\n", 403},
        {"another port", "Host: 127.0.0.1:" + other_port + "\r\n", 403},
        {"two Host headers", "Host: 127.0.0.1:" + p + "\r\nHost: 127.0.0.1:" + p + "\r\n", 403},
        {"two loopback origins", host_line(port) + "Origin: http://127.0.0.1:5173\r\nOrigin: http://localhost\r\n",
         200},
        {"a foreign origin second",
         host_line(port) + "Origin: http://127.0.0.1:5173\r\nOrigin: http://evil.example\r\n", 403},
        {"a foreign origin first", host_line(port) + "Origin: http://evil.example\r\nOrigin: http://127.0.0.1\r\n",
         403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = http_exchange(port, "GET /health HTTP/1.1\r\n" + c.headers + "Connection: close\r\n\r\n");
        EXPECT_EQ(status_of(answer.reply), c.status);
    }
    // The other routes refuse a rebound name before anything else.
    const std::string& token = handle->shared->auth_token();
    // Both requests below carry the valid token and are otherwise well formed, which leaves the
    // Host name as the reason for the 403.
    const std::string rebound = "Host: evil.example:" + p + "\r\nConnection: close\r\n";
    const std::string body = R"({"id":1,"method":"tools/list"})";
    EXPECT_EQ(status_of(http_exchange(port, "POST /mcp HTTP/1.1\r\n" + rebound + "Content-Type: application/json\r\n" +
                                                "x-claude-code-ide-authorization: " + token + "\r\nContent-Length: " +
                                                std::to_string(body.size()) + "\r\n\r\n" + body)
                            .reply),
              403);
    EXPECT_EQ(status_of(http_exchange(port, "GET / HTTP/1.1\r\n" + rebound +
                                                "Upgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                                "x-claude-code-ide-authorization: " +
                                                token + "\r\n\r\n")
                            .reply),
              403);
}

TEST_F(EndpointGuard, OversizedChunkFramingIsRefusedAndClosed) {
    const std::string& token = handle->shared->auth_token();
    const std::string head = "POST /mcp HTTP/1.1\r\n" + host_line(port) +
                             "Transfer-Encoding: chunked\r\nContent-Type: application/json\r\n"
                             "x-claude-code-ide-authorization: " +
                             token + "\r\n\r\n";
    const std::string body = R"({"id":1,"method":"tools/list"})";
    char size[16];
    // Chunk sizes are written in hexadecimal without a prefix: the 30-byte body gives 1e.
    std::snprintf(size, sizeof size, "%zx", body.size());
    // Small extensions and trailers are accepted, so it is their size that is refused. An overlong
    // trailer gets 431, an overlong extension 400, whether it is on a data chunk or on the last
    // one.
    struct Case {
        const char* name;
        std::string chunks;
        int status;
    } cases[] = {
        {"a short extension and trailer", std::string(size) + ";a=b\r\n" + body + "\r\n0\r\nX-T: 1\r\n\r\n", 200},
        {"a 1 MB trailer",
         std::string(size) + "\r\n" + body + "\r\n0\r\nX-T: " + std::string(1 << 20, 'a') + "\r\n\r\n", 431},
        {"a 1 MB chunk extension",
         std::string(size) + ";" + std::string(1 << 20, 'a') + "\r\n" + body + "\r\n0\r\n\r\n", 400},
        {"a 1 MB extension of the last chunk",
         std::string(size) + "\r\n" + body + "\r\n0;" + std::string(1 << 20, 'a') + "\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Our side is ended after sending, so the accepted case, which does not ask for the
        // connection to be closed, need not wait for a further request.
        const auto answer = http_exchange(port, head + c.chunks, true);
        EXPECT_EQ(status_of(answer.reply), c.status);
        if (c.status != 200) {
            // After a refusal the rest of the chunked body may be unread. On a reused connection
            // those bytes would be taken for the next request, so the server has to announce the
            // close and carry it out.
            EXPECT_NE(answer.reply.find("Connection: close"), std::string::npos) << answer.reply.substr(0, 200);
            EXPECT_TRUE(answer.closed);
        }
    }
}

// Idle and trickling clients are let go; an authenticated session is not.
TEST_F(EndpointGuard, SlowAndIdleConnectionsTimeOutSessionsDoNot) {
    using Clock = std::chrono::steady_clock;
    // closed_within is the longest this test waits for the server to close, not the server's own
    // limit.
    struct Slow {
        const char* name;
        std::string opening;  // sent at once
        std::string trickle;  // then one byte every half second
        std::chrono::seconds closed_within;
    };
    const std::string host = host_line(port);
    // The trickled parts are too long to finish in time. At about two bytes a second, 14 s carry
    // some 28 of the 200 or more bytes, so a close cannot come from a completed request. The
    // kept-alive case must stay last, because its closing time is looked up with back().
    const std::vector<Slow> slows = {
        {"no bytes at all", "", "", 14s},
        {"a header one byte at a time", "GET /health HTTP/1.1\r\n", host + "X-Slow: " + std::string(200, 'a'), 14s},
        {"a body one byte at a time",
         "POST /mcp HTTP/1.1\r\n" + host +
             "Content-Type: application/json\r\nContent-Length: 200\r\n"
             "x-claude-code-ide-authorization: " +
             handle->shared->auth_token() + "\r\n\r\n",
         std::string(200, ' '), 14s},
        {"an idle kept-alive connection", "GET /health HTTP/1.1\r\n" + host + "\r\n", "", 40s},
    };
    // Opened before the slow clients start and left untouched until they are done, so its idle
    // time covers the whole run.
    auto session = testing::WsClient::open(port, handle->shared->auth_token());
    ASSERT_TRUE(session);

    std::vector<std::thread> watchers;
    // -1 means the connection was not seen to close. Each thread writes its own element and the
    // vector is not resized, so no lock is needed, and the results are read after the joins.
    std::vector<int> closed_after(slows.size(), -1);
    for (std::size_t k = 0; k < slows.size(); ++k) {
        // k is captured by value because the loop goes on changing it. The rest can be captured by
        // reference, as the threads are joined before those objects go out of scope.
        watchers.emplace_back([&, k] {
            const Slow& s = slows[k];
            const auto start = Clock::now();
            const int fd = oradel::testing::connect_loopback(port);
            if (fd < 0) return;
            // This time-out also sets the pace: each pass sends one byte, then waits up to half a
            // second in recv, where a close is noticed at once.
            testing::receive_timeout(fd, 500ms);
            testing::send_all(fd, s.opening);
            std::size_t sent = 0;
            char buf[4096];
            while (Clock::now() - start < s.closed_within) {
                if (sent < s.trickle.size()) testing::send_all(fd, s.trickle.substr(sent++, 1));
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                // Received bytes are dropped, since a reply is not yet a close. A reset counts as
                // one, while a time-out lets the loop go on.
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    // The duration is cut to whole seconds, so a close after 13.9 s is recorded as
                    // 13.
                    closed_after[k] = static_cast<int>(
                        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count());
                    break;
                }
            }
            ::close(fd);
        });
    }
    for (auto& w : watchers) w.join();
    for (std::size_t k = 0; k < slows.size(); ++k) {
        SCOPED_TRACE(slows[k].name);
        EXPECT_GE(closed_after[k], 0) << "still open after " << slows[k].closed_within.count() << " s";
    }
    // Together with its 40 s ceiling this bounds the keep-alive time on both sides: a close before
    // 20 s would fail as well.
    EXPECT_GE(closed_after.back(), 20) << "a kept-alive client may pause between requests";

    // The session sat idle longer than any of those limits and still answers.
    ASSERT_TRUE(session->send_text(R"({"jsonrpc":"2.0","id":7,"method":"tools/list"})"));
    const auto answer = session->next();
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->payload.find(R"("id":7)"), std::string::npos);
}

}  // namespace
}  // namespace oradel::ide
