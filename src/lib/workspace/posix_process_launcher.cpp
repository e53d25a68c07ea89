/*
 * Programs are started from an argument list through os::Spawn in one of two ways. A detached
 * child gets a background thread that does nothing but wait for it, so it does not linger as a
 * zombie. A captured child is followed to its end: its two output pipes are drained first and its
 * exit status is collected afterwards. Both ways share the same start and wait helpers, and
 * failures travel up as the system's error text.
 */
#include "lib/workspace/process_launcher.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <utility>

#include "os/posix/spawn.h"
#include "os/posix/unique_fd.h"

namespace oradel::workspace {

namespace {

using Fd = os::UniqueFd;

Result<pid_t> start(os::Spawn& spawn, const std::vector<std::string>& argv, const std::optional<std::string>& cwd) {
    pid_t pid = -1;
    if (const int rc = spawn.start(argv, cwd, nullptr, pid); rc != 0) return fail(os_error_text(rc));
    return pid;
}

// A program that calls exit(3) gives 3; one killed by SIGKILL (9) gives 128 + 9 = 137.
int exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

Result<int> wait_for(pid_t pid) {
    int status = 0;
    // A signal handled by this process can interrupt the wait, so EINTR means try again, not that
    // the child is gone.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return fail(os_error_text(errno));
    }
    return exit_code_of(status);
}

// Reads both pipes until both end; neither can fill up and stall the child.
Result<void> drain(Fd& out_pipe, Fd& err_pipe, std::string& out, std::string& err) {
    char buffer[65536];
    Fd* pipes[2] = {&out_pipe, &err_pipe};
    std::string* sinks[2] = {&out, &err};
    while (out_pipe.get() >= 0 || err_pipe.get() >= 0) {
        // A pipe that has ended holds a negative descriptor, which poll ignores, so the loop
        // carries on with the other one alone.
        pollfd fds[2] = {{out_pipe.get(), POLLIN, 0}, {err_pipe.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return fail(os_error_text(errno));
        }
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, not just POLLIN: a hang-up can arrive alone, and only the
            // read returning 0 closes our end and lets the loop finish.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0) {
                pipes[i]->reset();
            } else if (errno != EINTR && errno != EAGAIN) {
                return fail(os_error_text(errno));
            }
        }
    }
    return {};
}

}  // namespace

Result<void> launch_detached(const std::vector<std::string>& argv, const std::optional<std::string>& cwd) {
    os::Spawn spawn(/*new_session=*/true);
    spawn.open(0, "/dev/null", O_RDONLY);
    auto pid = start(spawn, argv, cwd);
    if (!pid) return fail(pid.error());
    const pid_t child = pid.value();
    try {
        std::thread([child] { (void)wait_for(child); }).detach();
    } catch (const std::system_error&) {
        // Not collected until the application ends; the program runs anyway.
    }
    return {};
}

Result<CapturedRun> run_captured(const std::vector<std::string>& argv, const std::string& cwd) {
    int out_fds[2], err_fds[2];
    // Close-on-exec keeps these ends out of other programs started meanwhile; an inherited writing
    // end would hold off the end of the pipe.
    if (::pipe2(out_fds, O_CLOEXEC) < 0) return fail(os_error_text(errno));
    Fd out_read(out_fds[0]), out_write(out_fds[1]);
    if (::pipe2(err_fds, O_CLOEXEC) < 0) return fail(os_error_text(errno));
    Fd err_read(err_fds[0]), err_write(err_fds[1]);

    os::Spawn spawn(/*new_session=*/false);
    spawn.dup2(out_write.get(), 1);
    spawn.dup2(err_write.get(), 2);
    auto pid = start(spawn, argv, cwd);
    if (!pid) return fail(pid.error());
    // Only the child may hold the writing ends, or the pipes never end.
    out_write.reset();
    err_write.reset();

    CapturedRun run;
    auto drained = drain(out_read, err_read, run.out, run.err);
    // Closed before waiting: if draining failed, a child still writing would otherwise block on a
    // full pipe and the wait would never return.
    out_read.reset();
    err_read.reset();
    // The child is collected even when draining failed, and only then is that error reported.
    auto code = wait_for(pid.value());
    if (!drained) return fail(drained.error());
    if (!code) return fail(code.error());
    run.exit_code = code.value();
    return run;
}

}  // namespace oradel::workspace
