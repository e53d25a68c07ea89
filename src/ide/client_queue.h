#pragma once
// One WebSocket client's queue of outgoing frames; one writer empties it in
// queue order. Queuing never waits. The bytes queued and not yet written are
// bounded: a client whose texts pass the bound is closed with 1008, and answers
// to its pings are dropped while the queue is full. Its own session stops
// reading requests while much is queued, so a client that sends requests
// faster than it reads the answers is slowed down rather than closed.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace oradel::ide {

using SharedText = std::shared_ptr<const std::string>;

constexpr std::size_t kMaxQueuedBytes = 64u << 20;
constexpr std::size_t kReadingPauseBytes = 16u << 20;
constexpr std::uint16_t kPolicyViolation = 1008;

struct OutgoingFrame {
    std::uint8_t opcode = 0x1;  // text unless a control answer
    SharedText payload;
};

class ClientQueue {
public:
    explicit ClientQueue(std::size_t max_bytes = kMaxQueuedBytes) : max_bytes_(max_bytes) {}

    // Queues a text; false (and the text dropped) once the writer has ended.
    // A text past the bound replaces whatever is pending by a 1008 close.
    bool push(OutgoingFrame frame);
    // Queues a control answer only while it fits within the bound.
    bool push_if_room(OutgoingFrame frame);

    // Writer side. Moves every queued frame into out; when there is none, arms
    // the waker for the next push and answers false.
    bool take_all(std::vector<OutgoingFrame>& out);
    // The writer has written these bytes of what it took.
    void sent(std::size_t bytes);
    // Called outside the lock when a push finds the writer waiting.
    void set_waker(std::function<void()> waker);
    // Reader side: true (and the room waker armed) while more than `bytes`
    // are queued and the queue is open.
    bool must_wait_for_room(std::size_t bytes);
    void set_room_waker(std::function<void()> waker);
    // Called once, outside the lock, when the bound closes the client.
    void set_on_overflow(std::function<void()> on_overflow);
    // The writer has ended or must end: pending and later frames are discarded.
    void close();
    // Replaces whatever is pending by one last frame; the writer sends it and ends.
    void finish(OutgoingFrame last);
    // No further frame is accepted.
    bool closed() const;
    // A last frame was queued by finish and the writer has not given up.
    bool finishing() const;
    // Bytes queued or being written.
    std::size_t queued_bytes() const;

private:
    const std::size_t max_bytes_;
    mutable std::mutex mutex_;
    std::deque<OutgoingFrame> frames_;
    std::size_t bytes_ = 0;
    std::function<void()> waker_;
    std::function<void()> on_overflow_;
    std::function<void()> room_waker_;
    std::size_t room_wanted_ = 0;
    bool reader_waiting_ = false;
    bool writer_waiting_ = false;
    bool closed_ = false;
    bool finishing_ = false;

    std::function<void()> take_waker_locked();
    std::function<void()> take_room_waker_locked();
    void drop_pending_locked();
    void finish_locked(OutgoingFrame last);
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
