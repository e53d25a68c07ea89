/*
 * Signals are passed on through a pipe: the handler writes the signal number as one byte, and the
 * event loop reads it outside signal context.
 */
#include "os/exit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

namespace oradel::os {

namespace {

int g_pipe[2] = {-1, -1};

void on_signal(int sig) {
    // The handler may interrupt code that is about to look at errno.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] auto n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

int exit_signal_fd() {
    static std::once_flag once;
    std::call_once(once, [] {
        // If this fails, no handler is installed, the signals keep their previous effect and the
        // caller gets -1.
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        struct sigaction sa {};
        sa.sa_handler = on_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &sa, nullptr);
        ::sigaction(SIGTERM, &sa, nullptr);
    });
    return g_pipe[0];
}

int drain_exit_signals(int fd) {
    int last = 0;
    unsigned char buf[64];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            last = buf[n - 1];
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Reached when the pipe is empty (EAGAIN).
        return last;
    }
}

}  // namespace oradel::os
