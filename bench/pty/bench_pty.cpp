// Terminal throughput: output of a program on a real pseudo-terminal until it
// has been delivered as "pty:data" events, for bulk output and for lines.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include <boost/asio/thread_pool.hpp>

#include "host/app.h"
#include "tests/common/quiet_app.h"
#include "pty/pty.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts delivered events; the window bridge is left out here.
class CountingApp : public oradel::testing::QuietApp {
public:
    void emit(std::string_view event, const nlohmann::json& payload) override {
        // Events may arrive on another thread while run waits, so each access to the counters and
        // the exit state takes this lock.
        std::lock_guard lock(mutex_);
        if (event == "pty:data") {
            // The payload must be a JSON string, or get_ref throws. size counts bytes of UTF-8,
            // not characters.
            bytes_ += payload.get_ref<const std::string&>().size();
            ++events_;
        } else if (event == "pty:exit") {
            exited_ = true;
            // The end is stamped here and not after wait_exit returns, which keeps the waking of
            // the waiting thread out of the result.
            end_ = Clock::now();
            done_.notify_all();
        }
    }

    void wait_exit() {
        std::unique_lock lock(mutex_);
        // The condition also covers an exit that came before the wait began, and a wake-up without
        // cause.
        done_.wait(lock, [&] { return exited_; });
    }
    std::size_t bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    std::size_t events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    Clock::time_point end() {
        std::lock_guard lock(mutex_);
        return end_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::size_t bytes_ = 0;
    std::size_t events_ = 0;
    bool exited_ = false;
    Clock::time_point end_;
};

bool run(const char* label, const std::string& command) {
    // Declared before state and so destroyed after it; pty_start is given a reference to this
    // object.
    CountingApp app;
    auto state = oradel::pty::new_pty_state();
    oradel::pty::PtyStartArgs args;
    args.cwd = "/";
    args.shell = "cmd";
    args.cols = 120;
    args.rows = 40;
    if (auto started = oradel::pty::pty_start(app, *state, args); !started) {
        std::fprintf(stderr, "%s: %s\n", label, started.error().c_str());
        return false;
    }
    // Taken before the write, so whatever the shell still does before it runs the command is
    // counted too.
    const auto start = Clock::now();
    // exec: the session's output ends when the command does.
    if (auto written = oradel::pty::pty_write(*state, "exec sh -c '" + command + "'\n"); !written) {
        std::fprintf(stderr, "%s: %s\n", label, written.error().c_str());
        return false;
    }
    app.wait_exit();
    const double seconds = std::chrono::duration<double>(app.end() - start).count();
    // Millions of bytes, and everything delivered as "pty:data", not just the command's own
    // output.
    const double megabytes = static_cast<double>(app.bytes()) / 1e6;
    std::printf("%-12s %8.1f MB in %6.3f s: %8.1f MB/s, %8zu events, %10.0f events/s\n", label, megabytes, seconds,
                megabytes / seconds, app.events(), static_cast<double>(app.events()) / seconds);
    (void)oradel::pty::pty_kill(*state);
    return true;
}

}  // namespace

int main() {
    // run puts the command between single quotes, so it may contain none itself. tr turns the zero
    // bytes into one line of 50 million letters without a line break.
    bool ok = run("bulk output", "head -c 50000000 /dev/zero | tr \"\\0\" x");
    // run stands first in the expression, so this measurement is made even if the one before
    // failed. seq writes about 22.9 MB in three million short lines.
    ok = run("line output", "seq 1 3000000") && ok;
    return ok ? 0 : 1;
}
