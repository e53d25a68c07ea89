/*
 * Lets a second start of the program pass its arguments and working folder to the one already
 * running, over a Unix stream socket. The starting side connects, sends one JSON object, shuts
 * down its sending half and waits for kAck; the server reads up to that end, checks the object,
 * answers and then runs the callback. One thread accepts and a detached thread serves each
 * connection, counted in handlers_ under handlers_mutex_. The wake descriptor is written once, in
 * the destructor, and never read, so it stays readable and stops the accept loop and the exchanges
 * still waiting.
 */
#include "os/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "os/posix/unique_fd.h"
#include "os/user_folders.h"

namespace oradel::os {

namespace {

constexpr std::size_t kMaxMessage = 1 << 20;
// The whole exchange, from connecting or accepting to the acknowledgement.
constexpr auto kExchangeLimit = std::chrono::seconds(5);
// Hand-overs served at once; more are refused until one ends.
constexpr std::size_t kMaxConcurrentHandOvers = 16;
constexpr std::string_view kAck = "ok\n";

using Clock = std::chrono::steady_clock;

// When an exchange must be over, and the descriptor that stops it early.
struct Deadline {
    Clock::time_point end;
    // Stays -1 on the sending side: poll skips negative descriptors and leaves their revents at 0.
    int stop_fd = -1;
};

Result<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string& text = path.native();
    // One byte is kept for the NUL: sun_path has 108 bytes on Linux, so a path of 107 fits and one
    // of 108 is refused.
    if (text.size() >= sizeof addr.sun_path) return fail("socket path too long: " + text);
    std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
    return addr;
}

bool same_user(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// Waits for fd to become ready (POLLIN or POLLOUT) before the deadline.
bool wait_ready(int fd, short events, const Deadline& deadline) {
    for (;;) {
        // Rounded up so that 0.4 ms left still waits 1 ms instead of counting as expired. After an
        // interrupted poll only the remaining time is waited for.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline.end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p[2] = {{fd, events, 0}, {deadline.stop_fd, POLLIN, 0}};
        const int r = ::poll(p, 2, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        // A stop request wins over ready data. Hang-up and error bits count as ready, so that the
        // next send or recv reports them.
        return r > 0 && p[1].revents == 0 && p[0].revents != 0;
    }
}

bool write_all(int fd, std::string_view data, const Deadline& deadline) {
    while (!data.empty()) {
        if (!wait_ready(fd, POLLOUT, deadline)) return false;
        // The socket is a blocking one; MSG_DONTWAIT keeps send from outlasting the deadline.
        // MSG_NOSIGNAL makes a vanished peer an EPIPE error instead of a SIGPIPE, which by default
        // ends the process.
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads until the peer shuts down its side; false past the deadline or on overlong data.
bool read_all(int fd, std::string& out, std::size_t limit, const Deadline& deadline) {
    char buf[4096];
    for (;;) {
        if (!wait_ready(fd, POLLIN, deadline)) return false;
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > limit) return false;
    }
}

using Fd = UniqueFd;

}  // namespace

// /tmp is shared between users, so there the uid is part of the name: identifier "app" and uid
// 1000 give /tmp/app-1000.sock.
std::filesystem::path single_instance_socket_path(std::string_view identifier) {
    if (auto runtime = absolute_env_path("XDG_RUNTIME_DIR")) return *runtime / (std::string(identifier) + ".sock");
    return std::filesystem::path("/tmp") / (std::string(identifier) + "-" + std::to_string(::getuid()) + ".sock");
}

Result<HandOverOutcome> hand_over_to_running(const std::filesystem::path& socket, const HandOver& hand_over) {
    auto addr = socket_address(socket);
    if (!addr) return fail(addr.error());
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return fail(os_error_text(errno));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr.value()), sizeof(sockaddr_un)) != 0) {
        const int err = errno;
        // No file, or a file nobody listens on any more, means that no instance runs. Other errors
        // are reported, so the caller does not mistake them for that.
        if (err == ENOENT || err == ECONNREFUSED) return HandOverOutcome::no_instance;
        return fail("cannot reach the running instance at " + socket.string() + ": " + os_error_text(err));
    }
    // Our arguments go only to a process of our own user.
    if (!same_user(fd.get())) return fail("the single-instance socket " + socket.string() + " belongs to another user");

    const Deadline deadline{Clock::now() + kExchangeLimit};
    const nlohmann::json message = {{"args", hand_over.args}, {"cwd", hand_over.cwd}};
    // Arguments that are not valid UTF-8 get replacement characters, where dump would throw by
    // default. The shutdown that follows is what lets the server's read_all return.
    if (!write_all(fd.get(), message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), deadline))
        return fail("cannot send the hand-over: " + os_error_text(errno));
    ::shutdown(fd.get(), SHUT_WR);
    std::string answer;
    if (!read_all(fd.get(), answer, 64, deadline) || answer != kAck)
        return fail("the running instance did not take the hand-over");
    return HandOverOutcome::handed_over;
}

Result<std::unique_ptr<HandOverServer>> HandOverServer::listen(const std::filesystem::path& socket,
                                                               Callback on_hand_over) {
    auto addr = socket_address(socket);
    if (!addr) return fail(addr.error());
    // Bound under a temporary name, made 0600, then renamed over the final
    // name: the socket is never reachable with wider permissions, and a stale
    // socket from a killed instance is replaced atomically.
    const std::filesystem::path temp = socket.string() + "." + std::to_string(::getpid()) + ".tmp";
    // The longer temporary name sets the real limit: with pid 1234 it adds 9 bytes, which leaves
    // 98 for the final path.
    auto temp_addr = socket_address(temp);
    if (!temp_addr) return fail(temp_addr.error());

    // A runtime folder that does not exist yet is made private to this user.
    if (::mkdir(socket.parent_path().c_str(), 0700) != 0 && errno != EEXIST)
        return fail("cannot create " + socket.parent_path().string() + ": " + os_error_text(errno));
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return fail(os_error_text(errno));
    ::unlink(temp.c_str());
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&temp_addr.value()), sizeof(sockaddr_un)) != 0)
        return fail("cannot bind " + temp.string() + ": " + os_error_text(errno));
    // Listening starts before the rename, so a client that finds the new socket under its final
    // name is not refused, which it would read as no instance.
    if (::chmod(temp.c_str(), 0600) != 0 || ::listen(fd.get(), 8) != 0 || ::rename(temp.c_str(), socket.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fail("cannot listen on " + socket.string() + ": " + os_error_text(err));
    }
    Fd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.get() < 0) {
        const int err = errno;
        ::unlink(socket.c_str());
        return fail(os_error_text(err));
    }
    // A rename keeps the inode, so these numbers let the destructor tell our socket from a later
    // one.
    struct stat made {};
    ::stat(socket.c_str(), &made);
    std::unique_ptr<HandOverServer> server(
        new HandOverServer(socket, fd.release(), wake.release(), std::move(on_hand_over)));
    server->file_dev_ = made.st_dev;
    server->file_ino_ = made.st_ino;
    server->thread_ = std::thread([s = server.get()] { s->serve(); });
    return server;
}

HandOverServer::HandOverServer(std::filesystem::path socket, int listen_fd, int wake_fd, Callback callback)
    : socket_(std::move(socket)), listen_fd_(listen_fd), wake_fd_(wake_fd), callback_(std::move(callback)) {}

// The order matters: the accept thread is joined first so that no new handler can start, then the
// running ones are waited for, and only then are the descriptors they poll closed. A running
// callback is waited for too, so destroying the server from inside the callback would never
// finish.
HandOverServer::~HandOverServer() {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    {
        // The wake descriptor also ends every exchange still running.
        std::unique_lock lock(handlers_mutex_);
        handlers_done_.wait(lock, [this] { return handlers_ == 0; });
    }
    if (socket_file_is_ours()) ::unlink(socket_.c_str());
    ::close(listen_fd_);
    ::close(wake_fd_);
}

// A newer instance may have replaced the file meanwhile; its socket stays.
bool HandOverServer::socket_file_is_ours() const {
    struct stat there {};
    return ::lstat(socket_.c_str(), &there) == 0 && there.st_dev == file_dev_ && there.st_ino == file_ino_;
}

// Each connection is served on its own thread within a fixed time, so a
// client that stalls, or trickles bytes, delays no other start.
void HandOverServer::serve() {
    for (;;) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        const Clock::time_point end = Clock::now() + kExchangeLimit;
        {
            std::lock_guard lock(handlers_mutex_);
            if (handlers_ >= kMaxConcurrentHandOvers) {
                ::close(client);
                continue;
            }
            // Counted before the thread exists, so the destructor cannot see 0 while a handler is
            // about to start.
            ++handlers_;
        }
        try {
            std::thread([this, client, end] {
                handle(client, end);
                ::close(client);
                // Notified with the mutex held: the destructor cannot leave its wait and destroy
                // these members before the lock is released.
                std::lock_guard lock(handlers_mutex_);
                --handlers_;
                handlers_done_.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            ::close(client);
            std::lock_guard lock(handlers_mutex_);
            --handlers_;
        }
    }
}

void HandOverServer::handle(int fd, Clock::time_point end) {
    const Deadline deadline{end, wake_fd_};
    if (!same_user(fd)) return;  // refused: closed without an answer
    std::string text;
    if (!read_all(fd, text, kMaxMessage, deadline)) return;
    // With exceptions off, bad JSON gives a discarded value, which is not an object.
    auto message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_object()) return;
    HandOver hand_over;
    auto args = message.find("args");
    auto cwd = message.find("cwd");
    if (args == message.end() || !args->is_array() || cwd == message.end() || !cwd->is_string()) return;
    for (const auto& a : *args) {
        if (!a.is_string()) return;
        hand_over.args.push_back(a.get<std::string>());
    }
    hand_over.cwd = cwd->get<std::string>();
    // Answered before the callback, so the starting process does not wait for the application or
    // for hand-overs queued on callback_mutex_.
    write_all(fd, kAck, deadline);
    // One hand-over at a time reaches the application.
    std::lock_guard lock(callback_mutex_);
    callback_(std::move(hand_over));
}

}  // namespace oradel::os
