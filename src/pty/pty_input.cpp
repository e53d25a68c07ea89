/*
 * Writes input straight to the terminal while it keeps up and queues the rest for a pump thread,
 * started at the first leftover and kept until destruction. mutex_ guards the queue, the stored
 * failure and the stop flag; the pump releases it while waiting on the terminal, so callers can go
 * on queueing.
 */
#include "pty/pty_input.h"

#include <cerrno>

namespace oradel::pty {

PtyInput::PtyInput(std::shared_ptr<PseudoTerminal> terminal) : terminal_(std::move(terminal)) {}

PtyInput::~PtyInput() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The pump may be waiting on the terminal rather than on wake_.
    terminal_->close();
    wake_.notify_all();
    if (pump_.joinable()) pump_.join();
}

Result<void> PtyInput::write(std::string_view data) {
    std::lock_guard lock(mutex_);
    if (failure_) {
        std::string text = std::move(*failure_);
        failure_.reset();
        return fail(std::move(text));
    }
    // A direct write now would overtake the bytes still queued.
    if (queue_start_ < queue_.size()) {
        queue_.append(data);
        return {};
    }
    while (!data.empty()) {
        auto written = terminal_->write_some(data);
        if (!written) return fail(written.error());
        if (written.value() == 0) break;
        data.remove_prefix(written.value());
    }
    if (data.empty()) return {};
    // data is the part not taken: if "abcdef" had four bytes accepted, "ef" is queued.
    queue_.assign(data);
    queue_start_ = 0;
    if (!pump_.joinable()) pump_ = std::thread([this] { pump(); });
    wake_.notify_all();
    return {};
}

std::size_t PtyInput::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size() - queue_start_;
}

void PtyInput::pump() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || queue_start_ < queue_.size(); });
        if (stopping_) return;
        lock.unlock();
        const Writable state = terminal_->wait_writable();
        lock.lock();
        // The destructor may have set stopping_ while the lock was released.
        if (stopping_ || state == Writable::closed) return;
        if (state == Writable::hung_up) {
            failure_ = os_error_text(EIO);
            queue_.clear();
            queue_start_ = 0;
            continue;
        }
        auto written = terminal_->write_some(std::string_view(queue_).substr(queue_start_));
        if (!written) {
            failure_ = written.error();
            queue_.clear();
            queue_start_ = 0;
            continue;
        }
        queue_start_ += written.value();
        if (queue_start_ == queue_.size()) {
            queue_.clear();
            queue_start_ = 0;
        } else if (queue_start_ > (1u << 20) && queue_start_ > queue_.size() / 2) {
            // Erasing the written front waits until it exceeds both 1 MiB and half the queue, so
            // fewer bytes are moved than were written: with 2 of 3 MiB written, 1 MiB moves.
            queue_.erase(0, queue_start_);
            queue_start_ = 0;
        }
    }
}

}  // namespace oradel::pty
