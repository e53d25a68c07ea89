/*
 * Keeps one count of sent but unacknowledged units under a mutex; sending raises it, acknowledging
 * lowers it, and whatever can end a wait notifies after unlocking.
 */
#include "pty/output_flow.h"

namespace oradel::pty {

void OutputFlow::sent(std::size_t units) {
    std::lock_guard lock(mutex_);
    unacknowledged_ += units;
}

void OutputFlow::acknowledged(std::size_t units) {
    {
        std::lock_guard lock(mutex_);
        unacknowledged_ = units >= unacknowledged_ ? 0 : unacknowledged_ - units;
    }
    changed_.notify_all();
}

bool OutputFlow::wait_for_room() {
    std::unique_lock lock(mutex_);
    // Two limits keep the reader from stopping and starting around one value: with bound 100, 100
    // passes, while 101 waits for 50 or less.
    if (unacknowledged_ <= bound_) return !closed_;
    changed_.wait(lock, [&] { return closed_ || unacknowledged_ <= bound_ / 2; });
    return !closed_;
}

void OutputFlow::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

std::size_t OutputFlow::unacknowledged() const {
    std::lock_guard lock(mutex_);
    return unacknowledged_;
}

std::size_t utf16_length(std::string_view utf8) {
    std::size_t units = 0;
    // A three-byte character counts 1, a four-byte one 2.
    for (unsigned char byte : utf8) {
        if ((byte & 0xC0) != 0x80) ++units;  // each character's first byte
        if (byte >= 0xF0) ++units;           // outside the BMP: a surrogate pair
    }
    return units;
}

}  // namespace oradel::pty
