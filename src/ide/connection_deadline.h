#pragma once
// A deadline for the socket operations of one connection: when it passes, the
// pending operation is cancelled and `expired` tells the caller why it failed.

#include <chrono>
#include <cstdint>
#include <memory>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

namespace oradel::ide {

class ConnectionDeadline {
public:
    explicit ConnectionDeadline(boost::asio::ip::tcp::socket& socket)
        : watch_(std::make_shared<Watch>()), timer_(socket.get_executor()) {
        watch_->socket = &socket;
    }
    ~ConnectionDeadline() { release(); }
    ConnectionDeadline(const ConnectionDeadline&) = delete;
    ConnectionDeadline& operator=(const ConnectionDeadline&) = delete;

    // Call on the socket's strand, like the operations it limits.
    void expire_after(std::chrono::steady_clock::duration limit) {
        const std::uint64_t armed = ++watch_->generation;
        timer_.expires_after(limit);
        // A wait that completed just before re-arming must not cancel the
        // next operation, and one that outlives this object must not touch
        // it: the handler holds the shared watch and its generation.
        timer_.async_wait([watch = watch_, armed](boost::system::error_code ec) {
            if (ec || !watch->socket || watch->generation != armed) return;
            watch->expired = true;
            boost::system::error_code ignored;
            watch->socket->cancel(ignored);
        });
    }
    void disarm() {
        ++watch_->generation;
        timer_.cancel();
    }
    // Stops watching for good; the socket may be handed on afterwards.
    void release() {
        disarm();
        watch_->socket = nullptr;
    }
    bool expired() const { return watch_->expired; }

private:
    struct Watch {
        boost::asio::ip::tcp::socket* socket = nullptr;
        std::uint64_t generation = 0;
        bool expired = false;
    };
    std::shared_ptr<Watch> watch_;
    boost::asio::steady_timer timer_;
};

}  // namespace oradel::ide
