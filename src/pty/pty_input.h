#pragma once
// Input for a terminal that never blocks its caller: what the terminal does
// not take at once is queued and written by a pump thread as it drains, so a
// large paste into a program that does not read cannot freeze the window.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/result.h"
#include "pty/pseudo_terminal.h"

namespace oradel::pty {

class PtyInput {
public:
    explicit PtyInput(std::shared_ptr<PseudoTerminal> terminal);
    PtyInput(const PtyInput&) = delete;
    PtyInput& operator=(const PtyInput&) = delete;
    // Closes the terminal and stops the pump; queued input is dropped.
    ~PtyInput();

    // Keeps input in order behind anything still queued. A failure of queued
    // input is answered by the next write, which is then not written.
    Result<void> write(std::string_view data);

    // Bytes accepted but not yet taken by the terminal.
    std::size_t queued() const;

private:
    void pump();

    std::shared_ptr<PseudoTerminal> terminal_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::string queue_;
    std::size_t queue_start_ = 0;
    std::optional<std::string> failure_;
    bool stopping_ = false;
    std::thread pump_;
};

}  // namespace oradel::pty
