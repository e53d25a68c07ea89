/*
 * Starts the real endpoint thread inside the test process and talks to it over loopback sockets,
 * with no HTTP or WebSocket library between. start_endpoint yields the handle whose port and token
 * the clients need. One-off requests go through http_exchange, which returns the raw reply and
 * tells a closed connection from a time-out. WsClient upgrades a connection, then builds masked
 * client frames and cuts server frames out of a byte buffer that lasts between reads. Reads are
 * bounded by a socket time-out, so a silent server fails a test instead of hanging it.
 */
#pragma once
// A running endpoint for tests, and blocking clients that speak raw HTTP and
// WebSocket to it.

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "ide/ide.h"
#include "tests/common/loopback_socket.h"

namespace oradel::ide::testing {

inline std::optional<IdeHandle> start_endpoint() {
    std::promise<std::optional<IdeHandle>> promise;
    // The future is taken first because the promise is moved into the thread. If the thread drops
    // the promise without setting a value, get() throws future_error, and the caller sees nullopt.
    auto answer = promise.get_future();
    std::thread(ide_server_thread, std::move(promise)).detach();
    try {
        return answer.get();
    } catch (const std::future_error&) { return std::nullopt; }
}

inline void receive_timeout(int fd, std::chrono::milliseconds limit) {
    // The time-out is split into seconds and microseconds: 1500 ms becomes 1 s and 500000 µs.
    timeval tv{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>((limit.count() % 1000) * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

inline bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL turns a
        // write to a closed connection into an error return; without it SIGPIPE would end the test
        // program.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

struct HttpExchange {
    std::string reply;
    bool closed = false;  // the server ended the connection (not our time-out)
};

// Sends the bytes (then ends our side if asked) and reads until the server
// closes or the time-out passes.
inline HttpExchange http_exchange(std::uint16_t port, std::string_view request, bool end_our_side = false,
                                  std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    HttpExchange out;
    const int fd = oradel::testing::connect_loopback(port);
    if (fd < 0) return out;
    receive_timeout(fd, limit);
    // The result is ignored on purpose: a server may refuse and close before it has read an
    // oversized request, and its reply is still worth reading.
    send_all(fd, request);
    // This ends the sending direction alone. The server sees the end of input while its reply can
    // still be received.
    if (end_our_side) ::shutdown(fd, SHUT_WR);
    char buf[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            out.reply.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        // A reset counts as closed, like an orderly end. EAGAIN or EWOULDBLOCK means the receive
        // time-out passed with the connection still open.
        out.closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    ::close(fd);
    return out;
}

inline int status_of(const std::string& reply) {
    // The prefix is 9 characters and the code 3, hence the minimum of 12. An empty or foreign
    // reply gives 0, which no expected status equals.
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || reply.size() < 12) return 0;
    return std::stoi(reply.substr(9, 3));
}

inline std::string host_line(std::uint16_t port) { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }

// Connection: close matters here: http_exchange reads until the server closes, so a kept-alive
// connection would hold each check until its time-out.
inline int health_status(std::uint16_t port) {
    return status_of(
        http_exchange(port, "GET /health HTTP/1.1\r\n" + host_line(port) + "Connection: close\r\n\r\n").reply);
}

// A WebSocket client after its 101 answer.
class WsClient {
public:
    static std::optional<WsClient> open(std::uint16_t port, const std::string& token) {
        WsClient c;
        c.fd_ = oradel::testing::connect_loopback(port);
        if (c.fd_ < 0) return std::nullopt;
        receive_timeout(c.fd_, std::chrono::seconds(20));
        send_all(c.fd_, "GET / HTTP/1.1\r\n" + host_line(port) +
                            "Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nx-claude-code-ide-authorization: " +
                            token + "\r\n\r\n");
        while (c.buffer_.find("\r\n\r\n") == std::string::npos)
            if (!c.receive()) return std::nullopt;
        const auto end = c.buffer_.find("\r\n\r\n");
        if (c.buffer_.rfind("HTTP/1.1 101", 0) != 0) return std::nullopt;
        // Bytes after the blank line may already belong to the first frame, so the buffer is
        // erased just up to the end of the headers.
        c.buffer_.erase(0, end + 4);
        return c;
    }
    // The source's descriptor becomes -1 so that its destructor does not close the socket now
    // owned by this object.
    WsClient(WsClient&& other) noexcept : fd_(std::exchange(other.fd_, -1)), buffer_(std::move(other.buffer_)) {}
    ~WsClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

    // Client frames must be masked, so 0x80 is set in the length byte too. A 200-byte payload gets
    // the length bytes FE 00 C8: the 16-bit marker with the mask bit, then 200 in big-endian
    // order.
    static std::string frame(std::uint8_t opcode, std::string_view payload) {
        std::string f;
        f += static_cast<char>(0x80 | opcode);
        const std::size_t n = payload.size();
        if (n < 126) {
            f += static_cast<char>(0x80 | n);
        } else if (n < 65536) {
            f += static_cast<char>(0x80 | 126);
            f += static_cast<char>(n >> 8);
            f += static_cast<char>(n & 0xFF);
        } else {
            f += static_cast<char>(0x80 | 127);
            for (int k = 7; k >= 0; --k) f += static_cast<char>((static_cast<std::uint64_t>(n) >> (8 * k)) & 0xFF);
        }
        const char mask[4] = {0x11, 0x22, 0x33, 0x44};
        f.append(mask, 4);
        for (std::size_t i = 0; i < n; ++i) f += static_cast<char>(payload[i] ^ mask[i & 3]);
        return f;
    }
    bool send_text(std::string_view text) { return send_all(fd_, frame(0x1, text)); }
    bool send_raw(std::string_view bytes) { return send_all(fd_, bytes); }

    struct Frame {
        std::uint8_t opcode = 0;
        std::string payload;
    };
    // The next server frame, or nothing once the connection ends or times out.
    std::optional<Frame> next() {
        for (;;) {
            if (buffer_.size() >= 2) {
                std::size_t len = static_cast<unsigned char>(buffer_[1]) & 0x7F;
                std::size_t pos = 2;
                // The longer length forms are read once their bytes are in the buffer: 7E 01 00
                // gives length 256 with the payload at offset 4. Otherwise pos becomes 0, which
                // means the header is incomplete and more must be received.
                if (len == 126 && buffer_.size() >= 4) {
                    len = (static_cast<unsigned char>(buffer_[2]) << 8) | static_cast<unsigned char>(buffer_[3]);
                    pos = 4;
                } else if (len == 127 && buffer_.size() >= 10) {
                    len = 0;
                    for (int k = 0; k < 8; ++k) len = (len << 8) | static_cast<unsigned char>(buffer_[2 + k]);
                    pos = 10;
                } else if (len >= 126) {
                    pos = 0;
                }
                // A frame is taken out only when it is whole. Bytes beyond it stay in the buffer
                // for the next call, as one read can bring several frames.
                if (pos && buffer_.size() >= pos + len) {
                    Frame f{static_cast<std::uint8_t>(buffer_[0] & 0x0F), buffer_.substr(pos, len)};
                    buffer_.erase(0, pos + len);
                    return f;
                }
            }
            if (!receive()) return std::nullopt;
        }
    }

private:
    WsClient() = default;
    bool receive() {
        char buf[65536];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return false;
        buffer_.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    int fd_ = -1;
    std::string buffer_;
};

}  // namespace oradel::ide::testing
