#pragma once
// One WebSocket client's queue of outgoing frames: unbounded, so queuing never
// waits; one writer empties it in queue order.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace oradel::ide {

using SharedText = std::shared_ptr<const std::string>;

struct OutgoingFrame {
    std::uint8_t opcode = 0x1;  // text unless a control answer
    SharedText payload;
};

class ClientQueue {
public:
    // Queues a frame; false (and the frame dropped) once the writer has ended.
    bool push(OutgoingFrame frame);

    // Writer side. Moves every queued frame into out; when there is none, arms
    // the waker for the next push and answers false.
    bool take_all(std::vector<OutgoingFrame>& out);
    // Called outside the lock when a push finds the writer waiting.
    void set_waker(std::function<void()> waker);
    // The writer has ended or must end: pending and later frames are discarded.
    void close();
    // Replaces whatever is pending by one last frame; the writer sends it and ends.
    void finish(OutgoingFrame last);
    // No further frame is accepted.
    bool closed() const;
    // A last frame was queued by finish and the writer has not given up.
    bool finishing() const;

private:
    mutable std::mutex mutex_;
    std::deque<OutgoingFrame> frames_;
    std::function<void()> waker_;
    bool writer_waiting_ = false;
    bool closed_ = false;
    bool finishing_ = false;

    std::function<void()> take_waker_locked();
};

// The sending end of a client's queue; copies feed the same queue.
class ClientSender {
public:
    explicit ClientSender(std::shared_ptr<ClientQueue> queue) : queue_(std::move(queue)) {}
    bool send(std::string text) const;
    bool send(SharedText text) const;

private:
    std::shared_ptr<ClientQueue> queue_;
};

}  // namespace oradel::ide
