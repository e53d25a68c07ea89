// POSIX pseudo-terminal backend: posix_openpt, the program started with
// posix_spawn as a session leader that opens the terminal as its controlling
// terminal, so that start errors (a missing program or folder) come back here.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "os/posix/spawn.h"
#include "os/posix/unique_fd.h"
#include "pty/environment_block.h"
#include "pty/pseudo_terminal.h"
#include "pty/posix_session_processes.h"

extern char** environ;

namespace oradel::pty {

namespace {

using Fd = os::UniqueFd;

constexpr auto kHangUpGrace = std::chrono::seconds(2);

class PosixPseudoTerminal final : public PseudoTerminal {
public:
    PosixPseudoTerminal(Fd master, Fd wake, Fd process, pid_t pid)
        : master_(std::move(master)), wake_(std::move(wake)), process_(std::move(process)), pid_(pid) {}

    Result<std::size_t> read(char* buffer, std::size_t size) override {
        for (;;) {
            if (closed_.load()) return std::size_t{0};
            const ssize_t n = ::read(master_.get(), buffer, size);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno == EINTR) continue;
            // EIO: every program-side descriptor has been closed.
            if (errno == EIO) return std::size_t{0};
            if (errno != EAGAIN) return fail(os_error_text(errno));

            pollfd fds[3] = {{master_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}, {-1, POLLIN, 0}};
            if (process_.get() >= 0 && !reaped_.load()) fds[2].fd = process_.get();
            if (::poll(fds, 3, -1) < 0 && errno != EINTR) return fail(os_error_text(errno));
            // Collect the program as soon as it ends, even while others keep
            // the terminal open, so no zombie waits for the end of output.
            if (fds[2].revents & POLLIN) try_collect();
        }
    }

    Result<std::size_t> read_ready(char* buffer, std::size_t size) override {
        for (;;) {
            if (closed_.load()) return std::size_t{0};
            const ssize_t n = ::read(master_.get(), buffer, size);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno == EINTR) continue;
            return std::size_t{0};
        }
    }

    Result<std::size_t> write_some(std::string_view data) override {
        if (closed_.load()) return fail(os_error_text(EIO));
        for (;;) {
            const ssize_t n = ::write(master_.get(), data.data(), data.size());
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno == EINTR) continue;
            if (errno == EAGAIN) return std::size_t{0};
            return fail(os_error_text(errno));
        }
    }

    Writable wait_writable() override {
        for (;;) {
            if (closed_.load()) return Writable::closed;
            pollfd fds[2] = {{master_.get(), POLLOUT, 0}, {wake_.get(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return Writable::hung_up;
            }
            if (closed_.load()) return Writable::closed;
            if (fds[0].revents & POLLOUT) return Writable::ready;
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return Writable::hung_up;
        }
    }

    Result<void> resize(TerminalSize size) override {
        winsize ws{size.rows, size.cols, 0, 0};
        if (::ioctl(master_.get(), TIOCSWINSZ, &ws) < 0) return fail(os_error_text(errno));
        return {};
    }

    std::vector<std::string> other_programs() override {
        if (closed_.load()) return {};
        return session_program_names(pid_, ::tcgetpgrp(master_.get()));
    }

    void terminate() override {
        terminated_.store(true);
        hang_up_session(SIGHUP);
        // Stopped jobs act on the hang-up only once continued.
        hang_up_session(SIGCONT);
    }

    void close() override {
        if (closed_.exchange(true)) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = ::write(wake_.get(), &one, sizeof one);
    }

    void reap() override {
        if (closed_.load() || terminated_.load()) {
            // Releasing a session ends its programs, as closing a console does.
            if (!terminated_.load()) terminate();
            const auto deadline = std::chrono::steady_clock::now() + kHangUpGrace;
            while (session_alive() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (session_alive()) hang_up_session(SIGKILL);
        }
        if (!reaped_.load()) {
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
            reaped_.store(true);
        }
    }

private:
    void try_collect() {
        if (reaped_.load()) return;
        const pid_t done = ::waitpid(pid_, nullptr, WNOHANG);
        // ECHILD: collected elsewhere (SIGCHLD ignored), so nothing is left to wait for.
        if (done == pid_ || (done < 0 && errno == ECHILD)) reaped_.store(true);
    }

    bool session_alive() {
        try_collect();
        return !reaped_.load() || !live_session_members(pid_).empty();
    }

    void hang_up_session(int sig) {
        // Until the leader is collected its id cannot name anybody else's group.
        if (!reaped_.load()) ::killpg(pid_, sig);
        signal_session(pid_, sig);
    }

    Fd master_;
    Fd wake_;     // an eventfd that close() makes readable for good
    Fd process_;  // a pidfd of the program, or -1 where the kernel has none
    const pid_t pid_;
    std::atomic<bool> closed_{false};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> reaped_{false};
};

}  // namespace

Result<std::shared_ptr<PseudoTerminal>> start_on_pseudo_terminal(const ProgramLaunch& launch, TerminalSize size) {
    Fd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master.get() < 0) return fail(os_error_text(errno));
    if (::grantpt(master.get()) < 0 || ::unlockpt(master.get()) < 0) return fail(os_error_text(errno));
    char program_side[128];
    if (int rc = ::ptsname_r(master.get(), program_side, sizeof program_side); rc != 0) return fail(os_error_text(rc));
    winsize ws{size.rows, size.cols, 0, 0};
    if (::ioctl(master.get(), TIOCSWINSZ, &ws) < 0) return fail(os_error_text(errno));
    const int flags = ::fcntl(master.get(), F_GETFL);
    if (flags < 0 || ::fcntl(master.get(), F_SETFL, flags | O_NONBLOCK) < 0) return fail(os_error_text(errno));
    Fd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.get() < 0) return fail(os_error_text(errno));

    std::vector<std::string> argv_items{launch.program};
    argv_items.insert(argv_items.end(), launch.args.begin(), launch.args.end());
    std::vector<std::string> env_items = environment_block(environ, launch.env);
    std::vector<char*> envp = os::c_string_list(env_items);

    os::Spawn spawn(/*new_session=*/true);
    // After setsid, opening the terminal without O_NOCTTY makes it the
    // controlling terminal of the new session.
    spawn.open(0, program_side, O_RDWR);
    spawn.dup2(0, 1);
    spawn.dup2(0, 2);
    pid_t pid = -1;
    if (const int rc = spawn.start(argv_items, launch.cwd, envp.data(), pid); rc != 0) return fail(os_error_text(rc));

    Fd process(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    return std::shared_ptr<PseudoTerminal>(
        std::make_shared<PosixPseudoTerminal>(std::move(master), std::move(wake), std::move(process), pid));
}

}  // namespace oradel::pty
