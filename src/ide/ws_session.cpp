#include "ide/ws_session.h"

#include <utility>  // before asio/awaitable.hpp, which needs std::exchange
#include <chrono>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include "ide/client_queue.h"
#include "ide/json_text.h"
#include "ide/rpc_handler.h"
#include "ide/shared_state.h"
#include "base/utf8.h"
#include "ide/ws_frames.h"

namespace oradel::ide {
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Our framing rather than Beast's websocket::stream: that one answers pings
// inside its read, past the bound of the client's queue, and writes one message at a time.

namespace {

using Timer = asio::steady_timer;

// A client closed for not reading gets this long to take its close frame.
constexpr auto kOverflowCloseGrace = std::chrono::seconds(10);
// Read buffers above this size are given back after a large message.
constexpr std::size_t kKeptReadBuffer = 1u << 20;

SharedText close_payload(std::uint16_t code) {
    std::string p;
    p += static_cast<char>(code >> 8);
    p += static_cast<char>(code & 0xFF);
    return std::make_shared<const std::string>(std::move(p));
}

// Coroutine parameters are named values, never temporaries (see http_routes.h).
asio::awaitable<void> write_outgoing(std::shared_ptr<tcp::socket> socket, std::shared_ptr<ClientQueue> queue,
                                     std::shared_ptr<Timer> wake) {
    std::vector<OutgoingFrame> batch;
    std::vector<std::string> headers;
    std::vector<asio::const_buffer> buffers;
    bool sent_close = false;
    while (!sent_close) {
        batch.clear();
        if (!queue->take_all(batch)) {
            if (queue->closed()) break;
            boost::system::error_code ec;
            co_await wake->async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        // Each text goes out as one frame; a batch leaves in one write.
        headers.clear();
        buffers.clear();
        headers.reserve(batch.size());
        std::size_t payload_bytes = 0;
        for (const auto& frame : batch) {
            payload_bytes += frame.payload->size();
            headers.push_back(server_frame_header(frame.opcode, frame.payload->size()));
            if (frame.opcode == ws_close) sent_close = true;
        }
        for (std::size_t k = 0; k < batch.size(); ++k) {
            buffers.emplace_back(asio::buffer(headers[k]));
            buffers.emplace_back(asio::buffer(*batch[k].payload));
        }
        boost::system::error_code ec;
        co_await asio::async_write(*socket, buffers, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            // The session goes on reading; what it queues from now on is dropped.
            queue->close();
            co_return;
        }
        queue->sent(payload_bytes);
        batch.clear();  // the texts are not held while waiting for the next ones
    }
    queue->close();
    boost::system::error_code ignored;
    socket->shutdown(tcp::socket::shutdown_send, ignored);
    socket->close(ignored);
}

class Reader {
public:
    Reader(std::shared_ptr<tcp::socket> socket, boost::beast::flat_buffer pending, std::shared_ptr<ClientQueue> queue,
           std::shared_ptr<IdeSharedState> shared, std::shared_ptr<Timer> room)
        : socket_(std::move(socket)),
          buffer_(std::move(pending)),
          queue_(std::move(queue)),
          sender_(queue_),
          shared_(std::move(shared)),
          room_(std::move(room)) {}

    asio::awaitable<void> run();

private:
    std::shared_ptr<tcp::socket> socket_;
    boost::beast::flat_buffer buffer_;
    std::shared_ptr<ClientQueue> queue_;
    ClientSender sender_;
    std::shared_ptr<IdeSharedState> shared_;
    std::shared_ptr<Timer> room_;  // cancelled when the writer has made room
    std::string message_;
    std::uint8_t message_opcode_ = 0;
    bool in_message_ = false;

    asio::awaitable<bool> fill(std::size_t wanted);
    void end_with(std::uint16_t code) { queue_->finish(OutgoingFrame{ws_close, close_payload(code)}); }
    void handle_text(const std::string& text);
};

asio::awaitable<bool> Reader::fill(std::size_t wanted) {
    while (buffer_.size() < wanted) {
        const std::size_t chunk = std::max<std::size_t>(wanted - buffer_.size(), 64 * 1024);
        boost::system::error_code ec;
        const std::size_t n =
            co_await socket_->async_read_some(buffer_.prepare(chunk), asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_return false;
        buffer_.commit(n);
    }
    co_return true;
}

void Reader::handle_text(const std::string& text) {
    auto read = json_rpc_request_from_str(text);
    auto* request = std::get_if<JsonRpcRequest>(&read);
    if (!request) return;  // unreadable messages are dropped without an answer
    nlohmann::json answer = handle_rpc(*shared_, std::move(*request));
    if (!answer.is_null()) sender_.send(compact_json(answer));
}

asio::awaitable<void> Reader::run() {
    for (;;) {
        // While many answers wait for the client, its requests wait in the socket.
        while (queue_->must_wait_for_room(kReadingPauseBytes)) {
            boost::system::error_code ec;
            co_await room_->async_wait(asio::redirect_error(asio::use_awaitable, ec));
        }
        if (!co_await fill(2)) break;
        // No co_await inside a && or ||: g++ 12 evaluates it regardless.
        std::optional<FrameHeader> header;
        bool connected = true;
        for (;;) {
            header = parse_frame_header(static_cast<const std::uint8_t*>(buffer_.data().data()), buffer_.size());
            if (header) break;
            connected = co_await fill(buffer_.size() + 1);
            if (!connected) break;
        }
        if (!connected) break;
        const FrameHeader h = *header;
        const bool control = h.opcode >= 0x8;
        const bool known = h.opcode <= ws_binary || (h.opcode >= ws_close && h.opcode <= ws_pong);
        if (h.rsv != 0 || !h.masked || !known || (control && (!h.fin || h.length > 125)) || (h.length >> 63) != 0 ||
            (h.opcode == ws_continuation && !in_message_) ||
            ((h.opcode == ws_text || h.opcode == ws_binary) && in_message_)) {
            end_with(ws_protocol_error);
            break;
        }
        if (h.length > kMaxFrameBytes || (!control && message_.size() + h.length > kMaxMessageBytes)) {
            end_with(ws_too_big);
            break;
        }
        if (!co_await fill(h.header_size + h.length)) break;
        auto* payload = static_cast<std::uint8_t*>(buffer_.data().data()) + h.header_size;
        unmask(payload, h.length, h.mask);
        std::string_view data(reinterpret_cast<const char*>(payload), h.length);

        if (control) {
            if (h.opcode == ws_ping) {
                queue_->push_if_room(OutgoingFrame{ws_pong, std::make_shared<const std::string>(data)});
            } else if (h.opcode == ws_close) {
                // Echo the peer's code, as the closing handshake asks.
                const bool valid = data.size() != 1 && base::utf8_valid(data.size() > 2 ? data.substr(2) : "");
                if (!valid) {
                    end_with(ws_protocol_error);
                } else {
                    const std::string_view code = data.substr(0, std::min<std::size_t>(data.size(), 2));
                    queue_->finish(OutgoingFrame{ws_close, std::make_shared<const std::string>(code)});
                }
                break;
            }
            buffer_.consume(h.header_size + h.length);
            continue;
        }

        if (h.opcode != ws_continuation) {
            message_opcode_ = h.opcode;
            message_.clear();
            in_message_ = true;
        }
        message_.append(data);
        buffer_.consume(h.header_size + h.length);
        if (!h.fin) continue;
        in_message_ = false;
        if (message_opcode_ == ws_text) {
            if (!base::utf8_valid(message_)) {
                end_with(ws_invalid_payload);
                break;
            }
            handle_text(message_);
            // Closed for not reading its answers: read no more of its requests.
            if (queue_->finishing()) break;
        }
        message_.clear();
        if (message_.capacity() > kKeptReadBuffer || buffer_.capacity() > kKeptReadBuffer) {
            message_.shrink_to_fit();
            if (buffer_.size() < kKeptReadBuffer) buffer_.shrink_to_fit();
        }
    }
    // A close handshake or a protocol fault already queued its final frame;
    // after a broken connection nothing more can be sent.
    if (!queue_->closed()) queue_->close();
    if (!queue_->finishing()) {
        boost::system::error_code ignored;
        socket_->close(ignored);
    }
}

}  // namespace

asio::awaitable<void> run_ws_session(tcp::socket socket, boost::beast::flat_buffer pending,
                                     std::shared_ptr<IdeSharedState> shared) {
    auto executor = co_await asio::this_coro::executor;
    auto sock = std::make_shared<tcp::socket>(std::move(socket));
    auto queue = std::make_shared<ClientQueue>();
    auto wake = std::make_shared<Timer>(executor, Timer::time_point::max());
    // Wakes the writer on its own strand; a push from any thread only posts.
    queue->set_waker([wake, executor] { asio::post(executor, [wake] { wake->cancel(); }); });
    // The writer may be stuck behind a client that never reads; past the grace
    // its connection is closed, which frees what it holds.
    queue->set_on_overflow([sock, executor] {
        asio::post(executor, [sock, executor] {
            auto grace = std::make_shared<Timer>(executor, kOverflowCloseGrace);
            grace->async_wait([sock, grace](boost::system::error_code) {
                boost::system::error_code ignored;
                sock->close(ignored);
            });
        });
    });
    shared->add_client(ClientSender(queue));
    asio::co_spawn(executor, write_outgoing(sock, queue, wake), asio::detached);
    auto room = std::make_shared<Timer>(executor, Timer::time_point::max());
    queue->set_room_waker([room, executor] { asio::post(executor, [room] { room->cancel(); }); });
    Reader reader(sock, std::move(pending), queue, std::move(shared), std::move(room));
    co_await reader.run();
}

}  // namespace oradel::ide
