#pragma once
// Set by a session's reader once it has sent the session's exit. Ending a
// session waits for it, so the page gets the old program's exit before any
// output of the program started next.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace oradel::pty {

class ExitSent {
public:
    void mark() {
        {
            std::lock_guard lock(mutex_);
            sent_ = true;
        }
        changed_.notify_all();
    }

    // Bounded: a reader that never gets there must not hang the command.
    void wait(std::chrono::milliseconds at_most) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, at_most, [&] { return sent_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool sent_ = false;
};

}  // namespace oradel::pty
