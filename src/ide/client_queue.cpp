#include "ide/client_queue.h"

namespace oradel::ide {

bool ClientQueue::push(OutgoingFrame frame) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        frames_.push_back(std::move(frame));
        wake = take_waker_locked();
    }
    if (wake) wake();
    return true;
}

bool ClientQueue::take_all(std::vector<OutgoingFrame>& out) {
    std::lock_guard lock(mutex_);
    if (frames_.empty()) {
        writer_waiting_ = !closed_;
        return false;
    }
    for (auto& f : frames_) out.push_back(std::move(f));
    frames_.clear();
    return true;
}

void ClientQueue::set_waker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
}

std::function<void()> ClientQueue::take_waker_locked() {
    if (!writer_waiting_) return nullptr;
    writer_waiting_ = false;
    return waker_;
}

void ClientQueue::close() {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        finishing_ = false;
        frames_.clear();
        wake = take_waker_locked();
        waker_ = nullptr;
    }
    if (wake) wake();
}

void ClientQueue::finish(OutgoingFrame last) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        closed_ = true;
        finishing_ = true;
        frames_.clear();
        frames_.push_back(std::move(last));
        wake = take_waker_locked();
    }
    if (wake) wake();
}

bool ClientQueue::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

bool ClientQueue::finishing() const {
    std::lock_guard lock(mutex_);
    return finishing_;
}

bool ClientSender::send(std::string text) const {
    return send(std::make_shared<const std::string>(std::move(text)));
}

bool ClientSender::send(SharedText text) const {
    return queue_->push(OutgoingFrame{0x1, std::move(text)});
}

}  // namespace oradel::ide
