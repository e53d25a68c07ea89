#pragma once
// Caps the connections that have not yet become an authenticated WebSocket
// session, so idle or slow clients cannot take every descriptor.

#include <atomic>
#include <cstddef>
#include <memory>

namespace oradel::ide {

class ConnectionLimit {
public:
    explicit ConnectionLimit(std::size_t cap) : cap_(cap) {}

    // Holds one place until released or destroyed.
    class Ticket {
    public:
        Ticket() = default;
        explicit Ticket(std::shared_ptr<ConnectionLimit> limit) : limit_(std::move(limit)) {}
        Ticket(Ticket&&) noexcept = default;
        Ticket& operator=(Ticket&& other) noexcept {
            release();
            limit_ = std::move(other.limit_);
            return *this;
        }
        ~Ticket() { release(); }
        void release() {
            if (limit_) limit_->pending_.fetch_sub(1, std::memory_order_relaxed);
            limit_.reset();
        }

    private:
        std::shared_ptr<ConnectionLimit> limit_;
    };

    // Takes a place into `ticket`; false when every place is taken.
    static bool try_enter(const std::shared_ptr<ConnectionLimit>& limit, Ticket& ticket) {
        if (limit->pending_.fetch_add(1, std::memory_order_relaxed) >= limit->cap_) {
            limit->pending_.fetch_sub(1, std::memory_order_relaxed);
            return false;
        }
        ticket = Ticket(limit);
        return true;
    }
    std::size_t pending() const { return pending_.load(std::memory_order_relaxed); }

private:
    const std::size_t cap_;
    std::atomic<std::size_t> pending_{0};
};

}  // namespace oradel::ide
