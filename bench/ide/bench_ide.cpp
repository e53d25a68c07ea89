// The agent endpoint's speed over loopback, each figure beside a raw TCP echo
// (or fan-out) measured in the same run: round trips of tools/call over the
// WebSocket and over POST, requests per second with 1, 10 and 100 clients, and
// the time to deliver one selection notification to 100 and 1,000 clients.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ide/ide.h"
#include "tests/common/loopback_socket.h"
#include "ide/shared_state.h"

namespace {

using Clock = std::chrono::steady_clock;
using oradel::ide::IdeHandle;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Wraps the test helper of the same name so that callers need no check: a failed connection ends
// the whole benchmark, and a returned descriptor can be used as it is.
int connect_loopback(std::uint16_t port) {
    const int fd = oradel::testing::connect_loopback(port);
    if (fd < 0) {
        std::perror("connect");
        std::exit(1);
    }
    return fd;
}

// send may take only part of the data, so the loop goes on from the first unsent byte.
// MSG_NOSIGNAL turns a closed peer into an error return, which ends the program with status 2,
// where a SIGPIPE would kill it without one.
void send_all(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) std::exit(2);
        sent += static_cast<std::size_t>(n);
    }
}

// Reads into buf until done(buf) names how many bytes make the answer.
template <class Done>
std::string read_until(int fd, std::string& buf, Done done) {
    for (;;) {
        // The buffer is tested before the first recv, so an answer that already came in with an
        // earlier read is returned without blocking. done must return 0 while the answer is
        // incomplete.
        if (const std::size_t n = done(buf)) {
            std::string answer = buf.substr(0, n);
            // Bytes past the answer stay in buf as the start of the next one, so the same buffer
            // has to be passed for every read on a socket.
            buf.erase(0, n);
            return answer;
        }
        char chunk[65536];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) std::exit(3);
        buf.append(chunk, static_cast<std::size_t>(n));
    }
}

// Gives the full size of the first frame in b, header included, or 0 until all of it is there.
// Length bytes 0x01 0x2c after a marker of 126 mean 300 bytes of payload, so the result is 304. No
// room is counted for a mask key, because a server sends its frames unmasked.
std::size_t ws_frame_size(const std::string& b) {
    if (b.size() < 2) return 0;
    std::size_t len = static_cast<unsigned char>(b[1]) & 0x7f, pos = 2;
    if (len == 126) {
        if (b.size() < 4) return 0;
        len = (static_cast<unsigned char>(b[2]) << 8) | static_cast<unsigned char>(b[3]);
        pos = 4;
    } else if (len == 127) {
        if (b.size() < 10) return 0;
        len = 0;
        // The 64-bit length comes in network order, highest byte first, so each step shifts what
        // was read so far up by eight bits.
        for (int k = 0; k < 8; ++k) len = (len << 8) | static_cast<unsigned char>(b[2 + k]);
        pos = 10;
    }
    return b.size() >= pos + len ? pos + len : 0;
}

// Builds one complete masked text frame. The longer header carries a 16-bit length, so text can be
// at most 65,535 bytes.
std::string ws_client_frame(const std::string& text) {
    std::string f;
    // 0x81 is the final-fragment bit together with the opcode for text.
    f += static_cast<char>(0x81);
    if (text.size() < 126) {
        // The top bit says that a mask key follows, which the protocol demands of every client
        // frame. Text of 85 bytes, for instance, gives 0x80 | 85 = 0xd5.
        f += static_cast<char>(0x80 | text.size());
    } else {
        f += static_cast<char>(0x80 | 126);
        f += static_cast<char>(text.size() >> 8);
        f += static_cast<char>(text.size() & 0xff);
    }
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    f.append(mask, 4);
    // The index wraps round the four key bytes, so byte 5 is combined with mask[1]. The server
    // undoes this with the same operation.
    for (std::size_t i = 0; i < text.size(); ++i) f += static_cast<char>(text[i] ^ mask[i & 3]);
    return f;
}

struct WsClient {
    int fd = -1;
    std::string buf;
};

// Opens a connection and sends the upgrade request, then returns once the response headers have
// ended. Whatever the server sent right behind them is kept in the client's buf, where the next
// read_until finds it.
WsClient ws_connect(std::uint16_t port, const std::string& token) {
    WsClient c{connect_loopback(port), {}};
    send_all(c.fd, "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                       "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                       "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                       "x-claude-code-ide-authorization: " +
                       token + "\r\n\r\n");
    read_until(c.fd, c.buf, [](const std::string& b) {
        const auto end = b.find("\r\n\r\n");
        // The 4 takes in the blank line itself; left in the buffer, those bytes would be read as
        // the start of a frame.
        return end == std::string::npos ? 0 : end + 4;
    });
    return c;
}

const std::string kCall = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"getCurrentSelection"}})";

// Handles one request at a time: the next whole frame on the socket is taken as the answer,
// without comparing ids.
std::string ws_round_trip(WsClient& c, const std::string& frame) {
    send_all(c.fd, frame);
    return read_until(c.fd, c.buf, ws_frame_size);
}

// Gives the size of headers plus body, or 0 while either is incomplete. The answer must carry
// Content-Length in just this spelling, since the search respects case.
std::size_t http_answer_size(const std::string& b) {
    const auto end = b.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    const auto cl = b.find("Content-Length: ");
    // 16 is the length of the header's name, colon and space, so parsing starts at the first digit
    // and stops at the line end. With the blank line at offset 80 and a length of 200, the whole
    // answer is 80 + 4 + 200 = 284 bytes.
    const std::size_t length = std::strtoul(b.c_str() + cl + 16, nullptr, 10);
    return b.size() >= end + 4 + length ? end + 4 + length : 0;
}

// A raw echo server: one thread per connection, answers each read with the same bytes.
struct EchoServer {
    int listener = -1;
    std::uint16_t port = 0;
    std::vector<int> accepted;
    // Guards accepted, which the accept thread appends to while main clears and copies it.
    std::mutex mutex;
    EchoServer() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, which lets the system choose a free one; getsockname below reads back
        // which it was.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener, 4096);
        socklen_t len = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        // The detached thread goes on using this object, so an EchoServer has to live until the
        // process ends, as the one in main does.
        std::thread([this] {
            for (;;) {
                const int fd = ::accept(listener, nullptr, nullptr);
                if (fd < 0) return;
                // Turns off Nagle's algorithm, so a small echo leaves at once and the baseline
                // holds no waiting for acknowledgements.
                int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                {
                    std::lock_guard lock(mutex);
                    accepted.push_back(fd);
                }
                std::thread([fd] {
                    char b[65536];
                    for (;;) {
                        const ssize_t n = ::recv(fd, b, sizeof b, 0);
                        if (n <= 0) return;
                        if (::send(fd, b, static_cast<std::size_t>(n), MSG_NOSIGNAL) <= 0) return;
                    }
                }).detach();
            }
        }).detach();
    }
};

// TCP may deliver the echo in pieces, so the answer is complete only when as many bytes have come
// back as were sent.
std::string echo_round_trip(int fd, std::string& buf, const std::string& msg) {
    send_all(fd, msg);
    return read_until(fd, buf, [&](const std::string& b) { return b.size() >= msg.size() ? msg.size() : 0; });
}

// Both values are in microseconds.
struct Stats {
    double median, p99;
};

// Calls fn one at a time and times each call by itself. count must be at least 1, or there is no
// sample to pick from.
template <class Fn>
Stats time_round_trips(int count, Fn&& fn) {
    std::vector<double> samples;
    for (int k = 0; k < 200; ++k) fn();  // warm-up
    for (int k = 0; k < count; ++k) {
        const auto start = Clock::now();
        fn();
        samples.push_back(micros(Clock::now() - start));
    }
    std::sort(samples.begin(), samples.end());
    // With 3,000 samples these are the sorted values at index 1500 and index 2970.
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

// base is the echo's result; each ratio divides like by like, median by median and p99 by p99.
void print_latency(const char* what, Stats s, Stats base) {
    std::printf("%-34s median %8.1f us  p99 %8.1f us   (tcp echo %6.1f / %6.1f us; ratio %5.1fx / %5.1fx)\n", what,
                s.median, s.p99, base.median, base.p99, s.median / base.median, s.p99 / base.p99);
}

// Runs one thread per client, each sending its next request as soon as the last is answered. make
// is called inside those threads, possibly at the same moment, so it must not change shared data
// without a lock.
template <class MakeClient>
double requests_per_second(int clients, double seconds, MakeClient make) {
    std::atomic<bool> go{false}, stop{false};
    std::atomic<long> done{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            // The client connects before it waits for go, which keeps connection set-up out of the
            // measured time.
            auto round_trip = make(c);
            while (!go) std::this_thread::yield();
            // Counting in a local and adding it once at the end spares the threads from contending
            // for one atomic on each request.
            long local = 0;
            while (!stop) {
                round_trip();
                ++local;
            }
            done += local;
        });
    }
    // Gives the clients time to connect before the clock starts; one that needs longer simply
    // joins in late.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads) t.join();
    // The clock is read after the joins, so requests still under way when stop was set are counted
    // along with the time they took.
    return static_cast<double>(done) / std::chrono::duration<double>(Clock::now() - start).count();
}

// Waits until every socket has delivered `bytes_each` bytes; answers the elapsed time.
double wait_for_all(const std::vector<int>& fds, std::size_t bytes_each, Clock::time_point start) {
    // Bytes received so far, by position in fds.
    std::vector<std::size_t> got(fds.size(), 0);
    std::size_t complete = 0;
    std::vector<pollfd> polls(fds.size());
    char b[65536];
    while (complete < fds.size()) {
        // The poll list is rebuilt on each pass; a socket that has all its bytes asks for no
        // events and so is not read again.
        for (std::size_t i = 0; i < fds.size(); ++i)
            polls[i] = {fds[i], static_cast<short>(got[i] < bytes_each ? POLLIN : 0), 0};
        ::poll(polls.data(), polls.size(), 5000);
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (!(polls[i].revents & POLLIN)) continue;
            const ssize_t n = ::recv(fds[i], b, sizeof b, 0);
            if (n <= 0) std::exit(4);
            got[i] += static_cast<std::size_t>(n);
            // Reached once per socket, because a finished one no longer reports POLLIN. Counting
            // it twice would end the wait too early.
            if (got[i] >= bytes_each) ++complete;
        }
    }
    return micros(Clock::now() - start);
}

}  // namespace

int main() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // Both ends of an echo connection belong to this process, so a fan-out to 1,000 clients takes
    // 2,000 descriptors for the echo alone. The soft limit cannot be raised above the hard one,
    // hence the minimum.
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 20000);
    ::setrlimit(RLIMIT_NOFILE, &limit);

    // Its own home folder, so the lock file lands nowhere real.
    char home_template[] = "/tmp/oradel-bench-XXXXXX";
    // The environment has to be changed before the server thread starts, since setenv is not safe
    // while another thread reads it. mkdtemp fills in the name within home_template itself.
    const std::filesystem::path home = ::mkdtemp(home_template);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("USERPROFILE");
    std::promise<std::optional<IdeHandle>> promise;
    auto answer = promise.get_future();
    std::thread(oradel::ide::ide_server_thread, std::move(promise)).detach();
    // Blocks until the server thread has fulfilled the promise. An empty result means there is no
    // server to measure.
    const auto handle = answer.get();
    if (!handle) return 1;
    const std::string token = handle->shared->auth_token();
    oradel::ide::EditorState state;
    state.file_path = "/notes/a.md";
    state.markdown = std::string(2000, 'x');
    state.selection_text = "selected words";
    // Set before the first client connects, so that even the warm-up calls run against this state.
    oradel::ide::ide_update_state(*handle, state);

    EchoServer echo;
    const int rounds = 3000;

    // Round trips.
    WsClient ws = ws_connect(handle->port, token);
    // Built once, so masking is not part of the measured round trip.
    const std::string frame = ws_client_frame(kCall);
    const Stats ws_stats = time_round_trips(rounds, [&] { ws_round_trip(ws, frame); });
    // One more call, made to learn the size of an answer. The echo message gets the same size,
    // frame header included, so both sides bring back equally many bytes.
    const std::string ws_answer = ws_round_trip(ws, frame);
    const int echo_fd = connect_loopback(echo.port);
    std::string echo_buf;
    const std::string echo_msg(ws_answer.size(), 'e');
    const Stats echo_stats = time_round_trips(rounds, [&] { echo_round_trip(echo_fd, echo_buf, echo_msg); });
    print_latency("tools/call over WebSocket", ws_stats, echo_stats);

    // All posts go over this one connection, so the figure holds no connection set-up and depends
    // on the server keeping the connection open.
    const int http_fd = connect_loopback(handle->port);
    std::string http_buf;
    const std::string post = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(handle->port) +
                             "\r\nContent-Type: application/json\r\n"
                             "x-claude-code-ide-authorization: " +
                             token + "\r\nContent-Length: " + std::to_string(kCall.size()) + "\r\n\r\n" + kCall;
    const Stats post_stats = time_round_trips(rounds, [&] {
        send_all(http_fd, post);
        read_until(http_fd, http_buf, http_answer_size);
    });
    print_latency("tools/call over POST /mcp", post_stats, echo_stats);

    // Throughput.
    for (const int clients : {1, 10, 100}) {
        // The captured references stay valid because requests_per_second joins its threads before
        // it returns. The shared_ptr lets the inner lambda, whose own captures are const, still
        // change the client's buffer.
        const double ws_rps = requests_per_second(clients, 1.5, [&](int) {
            auto c = std::make_shared<WsClient>(ws_connect(handle->port, token));
            return [c, &frame] { ws_round_trip(*c, frame); };
        });
        const double echo_rps = requests_per_second(clients, 1.5, [&](int) {
            auto fd = connect_loopback(echo.port);
            auto buf = std::make_shared<std::string>();
            return [fd, buf, &echo_msg] { echo_round_trip(fd, *buf, echo_msg); };
        });
        std::printf("requests/s with %3d WebSocket clients: %9.0f   (tcp echo %9.0f; ratio %5.2f)\n", clients, ws_rps,
                    echo_rps, ws_rps / echo_rps);
    }

    // One notification to many clients, against a raw fan-out of the same size.
    for (const std::size_t count : {std::size_t{100}, std::size_t{1000}}) {
        std::vector<WsClient> clients;
        std::vector<int> fds;
        for (std::size_t k = 0; k < count; ++k) {
            clients.push_back(ws_connect(handle->port, token));
            fds.push_back(clients.back().fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // every session registered
        std::vector<double> runs, base_runs;
        std::size_t message_size = 0;
        for (int run = 0; run < 5; ++run) {
            // Count and run number make the text differ from the previous update each time, as in
            // "selection 100-0" and then "selection 100-1".
            state.selection_text = "selection " + std::to_string(count) + "-" + std::to_string(run);
            const oradel::ide::EditorState next = state;
            // The frame's size: its text plus a two-byte header below 126 bytes, four above.
            const std::string probe =
                R"({"jsonrpc":"2.0","method":"selection_changed","params":{"filePath":"/notes/a.md","fileUrl":"file:///notes/a.md","lineCount":1,"selection":{"end":{"character":)" +
                std::to_string(state.selection_text->size()) +
                R"(,"line":1},"isEmpty":false,"start":{"character":0,"line":1}},"text":")" + *state.selection_text +
                "\"}}";
            // Has to equal what the server sends: wait_for_all would keep waiting for bytes that
            // never come, or leave some behind for the next run. For "selection 100-0" the text is
            // 247 bytes, so 251 with its header.
            message_size = probe.size() + (probe.size() < 126 ? 2 : 4);
            const auto start = Clock::now();
            oradel::ide::ide_update_state(*handle, next);
            runs.push_back(wait_for_all(fds, message_size, start));

            std::vector<int> echo_clients, server_sides;
            {
                std::lock_guard lock(echo.mutex);
                // Must come before the connects below, since the accept thread may add a new
                // socket at once. Afterwards the list holds this run's sockets and none of an
                // earlier run.
                echo.accepted.clear();
            }
            for (std::size_t k = 0; k < count; ++k) echo_clients.push_back(connect_loopback(echo.port));
            // connect can succeed before the accept thread has taken the connection, so this waits
            // until all are listed. The lock is released at the end of each pass, which lets that
            // thread add the next one.
            for (;;) {
                std::lock_guard lock(echo.mutex);
                if (echo.accepted.size() >= count) {
                    server_sides = echo.accepted;
                    break;
                }
            }
            // The echo threads answer what they read; write from here to the server side directly.
            const std::string payload(message_size, 'n');
            const auto base_start = Clock::now();
            // Every send is finished before the first read. That works because a payload of a few
            // hundred bytes fits in a socket's buffer, so send_all does not block.
            for (const int fd : server_sides) send_all(fd, payload);
            base_runs.push_back(wait_for_all(echo_clients, message_size, base_start));
            for (const int fd : echo_clients) ::close(fd);
        }
        // Five runs each, so index 2 below is the median.
        std::sort(runs.begin(), runs.end());
        std::sort(base_runs.begin(), base_runs.end());
        std::printf("selection notification to %4zu clients: %9.1f us   (tcp fan-out %9.1f us; ratio %5.2f)\n", count,
                    runs[2], base_runs[2], runs[2] / base_runs[2]);
        for (auto& c : clients) ::close(c.fd);
    }

    oradel::ide::remove_lock_file(handle->lock_path);
    // With an error code given, remove_all reports a failure there and does not throw, so leftover
    // files cannot change the exit status.
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
