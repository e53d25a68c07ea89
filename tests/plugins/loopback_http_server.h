/*
 * Serves HTTP answers from inside the test process. The constructor binds a port and starts an
 * accept thread, which hands a connection it accepts to a new worker thread. A worker parses one
 * request, records it, asks the handler for an answer, writes it as its fields direct and closes
 * the connection. The accept thread, the workers and the test share open_, workers_ and requests_
 * under mutex_. Stopping needs a fixed order: set stopping_, wake and join the accept thread, then
 * wake and join the workers.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests, with answers that can leave
// out Content-Length, drop the connection mid-body or never answer at all.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace oradel::testing {

struct HttpRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
};

struct HttpAnswer {
    int status = 200;
    std::string reason = "OK";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // When false, the client learns where the body ends from the closing of the connection.
    bool content_length = true;
    std::size_t drop_after = std::string::npos;  // close after this many body bytes
    std::size_t chunk = 0;                       // write the body in pieces of this size
    bool silent = false;                         // read the request, never answer
};

class LoopbackHttpServer {
public:
    using Handler = std::function<HttpAnswer(const HttpRequest&)>;

    explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 16);
        // The address was bound with port 0, so the kernel picked a free port, which is read back
        // here. Several servers can therefore run side by side.
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, once the socket listens and port_ is set. The members declared after
        // acceptor_, such as mutex_, are already built when the constructor body runs.
        acceptor_ = std::thread([this] { accept_loop(); });
    }

    ~LoopbackHttpServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        // The shutdown wakes accept4, and stopping_ has to be set by then or the loop would go
        // round again. After this join nothing adds to open_ or workers_.
        acceptor_.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            // Wakes workers that are blocked on their sockets, so that the joins below can end
            // even while a client keeps its side open.
            for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
            // Moved out so that the joins run without the lock: serve() takes mutex_ on its way
            // out and would deadlock with a join made under it.
            workers.swap(workers_);
        }
        for (auto& t : workers) t.join();
        ::close(listener_);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::uint16_t port() const { return port_; }

    std::vector<HttpRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void accept_loop() {
        while (!stopping_) {
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (stopping_) return;
                continue;
            }
            std::lock_guard lock(mutex_);
            open_.push_back(fd);
            workers_.emplace_back([this, fd] { serve(fd); });
        }
    }

    static bool send_all(int fd, const char* data, std::size_t size) {
        while (size > 0) {
            // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise
            // SIGPIPE and end the test process.
            ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0) return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    bool read_request(int fd, HttpRequest& request) {
        std::string data;
        char buf[4096];
        std::size_t header_end;
        // The search covers all the data so far, so a blank line split between two reads is still
        // found.
        while ((header_end = data.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            data.append(buf, static_cast<std::size_t>(n));
        }
        std::size_t line_end = data.find("\r\n");
        std::string first = data.substr(0, line_end);
        auto sp1 = first.find(' '), sp2 = first.rfind(' ');
        request.method = first.substr(0, sp1);
        request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
        std::size_t pos = line_end + 2;
        while (pos < header_end) {
            auto end = data.find("\r\n", pos);
            auto line = data.substr(pos, end - pos);
            auto colon = line.find(':');
            std::string name = line.substr(0, colon);
            for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            request.headers[name] = value;
            pos = end + 2;
        }
        // A read may run past the headers, so the body starts with what came along. With a
        // Content-Length of 10 and 4 bytes already here, the loop below waits for 6 more.
        request.body = data.substr(header_end + 4);
        std::size_t want = request.headers.count("content-length") ? std::stoul(request.headers["content-length"]) : 0;
        while (request.body.size() < want) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            request.body.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }

    void serve(int fd) {
        HttpRequest request;
        if (read_request(fd, request)) {
            {
                // Recorded before the handler runs, so silent requests are listed too. The lock is
                // released before the handler is called, so it may use requests(); it can run on
                // several workers at once.
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            HttpAnswer answer = handler_(request);
            if (answer.silent) {
                // Holds the connection open until the client gives up or the server stops.
                char c;
                while (!stopping_ && ::recv(fd, &c, 1, 0) > 0) {}
            } else {
                std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + answer.reason + "\r\n";
                for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
                if (answer.content_length) head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
                head += "Connection: close\r\n\r\n";
                // The Content-Length above still gives the full size: a body of 10 bytes with
                // drop_after 4 announces 10 and sends 4. The default npos leaves the whole body.
                std::size_t size = std::min(answer.body.size(), answer.drop_after);
                bool ok = send_all(fd, head.data(), head.size());
                // With chunk 4 and 10 bytes to send, the pieces are 4, 4 and 2. Chunk 0 sends
                // everything in one piece; if size is 0 too, the loop is never entered.
                std::size_t step = answer.chunk ? answer.chunk : size;
                for (std::size_t at = 0; ok && at < size; at += step) {
                    ok = send_all(fd, answer.body.data() + at, std::min(step, size - at));
                    if (answer.chunk) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
        }
        ::shutdown(fd, SHUT_RDWR);
        std::lock_guard lock(mutex_);
        // Erased and closed under one lock, so the destructor cannot shut down a descriptor number
        // that the system has since given to something else.
        std::erase(open_, fd);
        ::close(fd);
    }

    Handler handler_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<int> open_;
    std::vector<std::thread> workers_;
    std::vector<HttpRequest> requests_;
};

}  // namespace oradel::testing
