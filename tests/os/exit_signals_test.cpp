/*
 * Raises real signals in the test process and reads them back through a descriptor, then checks
 * that marking descriptors close-on-exec reaches an ordinary pipe but not standard error. The
 * signal test needs its order: raise, poll until readable, drain for the signal number, drain
 * again to see it empty.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>

#include "os/exit_signals.h"
#include "os/restart.h"

namespace oradel::os {
namespace {

TEST(ExitSignals, SigintAndSigtermMakeTheDescriptorReadable) {
    const int fd = exit_signal_fd();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(exit_signal_fd(), fd);
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    for (int sig : {SIGTERM, SIGINT}) {
        ::raise(sig);
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 2000), 1);
        EXPECT_EQ(drain_exit_signals(fd), sig);
        // Zero means nothing is pending, so one raise must be used up by one drain.
        EXPECT_EQ(drain_exit_signals(fd), 0);
    }
}

TEST(ProcessImage, EveryDescriptorBecomesCloseOnExec) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);  // deliberately without O_CLOEXEC
    ASSERT_FALSE(::fcntl(fds[0], F_GETFD) & FD_CLOEXEC);
    mark_descriptors_close_on_exec();
    EXPECT_TRUE(::fcntl(fds[0], F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(::fcntl(fds[1], F_GETFD) & FD_CLOEXEC);
    EXPECT_FALSE(::fcntl(2, F_GETFD) & FD_CLOEXEC);  // the standard streams stay
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_TRUE(resolve_program_path("whatever").starts_with("/"));
}

}  // namespace
}  // namespace oradel::os
