/*
 * Passes frames from several senders to one writer and limits them by a running byte count. The
 * writer drains frames with take_all and reports what it wrote through sent; the reader pauses
 * through must_wait_for_room until the count has fallen. One mutex guards all the state. Each
 * waker is armed when its side finds it must wait, is disarmed under the lock when taken, and is
 * called after unlocking, so a callback may use the queue again.
 */
#include "ide/client_queue.h"

#include <algorithm>

namespace oradel::ide {

namespace {

// A close frame's payload begins with its status code, high byte first: 1008 is 0x03F0, giving the
// bytes 0x03 and 0xF0.
SharedText close_with(std::uint16_t code) {
    std::string payload;
    payload += static_cast<char>(code >> 8);
    payload += static_cast<char>(code & 0xFF);
    return std::make_shared<const std::string>(std::move(payload));
}

}  // namespace

bool ClientQueue::push(OutgoingFrame frame) {
    std::function<void()> wake;
    std::function<void()> overflow;
    std::function<void()> room;
    bool queued = true;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        // bytes_ also counts frames the writer took but has not yet reported through sent, so a
        // slow socket can use up the bound while frames_ is empty.
        if (bytes_ + frame.payload->size() > max_bytes_) {
            finish_locked(OutgoingFrame{0x8, close_with(kPolicyViolation)});
            // Moved out so that it runs once; closed_ is already set and turns later pushes away.
            overflow = std::move(on_overflow_);
            room = take_room_waker_locked();
            queued = false;
        } else {
            bytes_ += frame.payload->size();
            frames_.push_back(std::move(frame));
        }
        wake = take_waker_locked();
    }
    if (wake) wake();
    if (room) room();
    if (overflow) overflow();
    return queued;
}

bool ClientQueue::push_if_room(OutgoingFrame frame) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        if (closed_ || bytes_ + frame.payload->size() > max_bytes_) return false;
        bytes_ += frame.payload->size();
        frames_.push_back(std::move(frame));
        wake = take_waker_locked();
    }
    if (wake) wake();
    return true;
}

bool ClientQueue::take_all(std::vector<OutgoingFrame>& out) {
    std::lock_guard lock(mutex_);
    if (frames_.empty()) {
        // Armed under the same lock as the emptiness check, so no push can slip in between and
        // leave the writer asleep.
        writer_waiting_ = !closed_;
        return false;
    }
    for (auto& f : frames_) out.push_back(std::move(f));
    frames_.clear();
    return true;
}

void ClientQueue::sent(std::size_t bytes) {
    std::function<void()> room;
    {
        std::lock_guard lock(mutex_);
        bytes_ -= std::min(bytes, bytes_);
        if (bytes_ <= room_wanted_) room = take_room_waker_locked();
    }
    if (room) room();
}

bool ClientQueue::must_wait_for_room(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    reader_waiting_ = !closed_ && bytes_ > bytes;
    room_wanted_ = bytes;
    return reader_waiting_;
}

void ClientQueue::set_room_waker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    room_waker_ = std::move(waker);
}

std::function<void()> ClientQueue::take_room_waker_locked() {
    if (!reader_waiting_) return nullptr;
    reader_waiting_ = false;
    return room_waker_;
}

void ClientQueue::set_waker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
}

void ClientQueue::set_on_overflow(std::function<void()> on_overflow) {
    std::lock_guard lock(mutex_);
    on_overflow_ = std::move(on_overflow);
}

std::function<void()> ClientQueue::take_waker_locked() {
    if (!writer_waiting_) return nullptr;
    writer_waiting_ = false;
    return waker_;
}

void ClientQueue::drop_pending_locked() {
    // Only frames still queued are subtracted; those the writer holds stay counted until sent
    // reports them.
    for (const auto& f : frames_) bytes_ -= std::min(f.payload->size(), bytes_);
    frames_.clear();
}

void ClientQueue::finish_locked(OutgoingFrame last) {
    closed_ = true;
    finishing_ = true;
    drop_pending_locked();
    // The last frame goes in without a check against the bound, so a full queue can still send its
    // close.
    bytes_ += last.payload->size();
    frames_.push_back(std::move(last));
}

void ClientQueue::close() {
    std::function<void()> wake;
    std::function<void()> room;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        finishing_ = false;
        drop_pending_locked();
        wake = take_waker_locked();
        room = take_room_waker_locked();
        // Cleared only after the wakers were copied out above; this also drops whatever the
        // callbacks captured.
        waker_ = nullptr;
        on_overflow_ = nullptr;
        room_waker_ = nullptr;
    }
    if (wake) wake();
    if (room) room();
}

void ClientQueue::finish(OutgoingFrame last) {
    std::function<void()> wake;
    std::function<void()> room;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        finish_locked(std::move(last));
        wake = take_waker_locked();
        room = take_room_waker_locked();
    }
    if (wake) wake();
    if (room) room();
}

bool ClientQueue::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

bool ClientQueue::finishing() const {
    std::lock_guard lock(mutex_);
    return finishing_;
}

std::size_t ClientQueue::queued_bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

bool ClientSender::send(std::string text) const { return send(std::make_shared<const std::string>(std::move(text))); }

bool ClientSender::send(SharedText text) const { return queue_->push(OutgoingFrame{0x1, std::move(text)}); }

}  // namespace oradel::ide
