/*
 * Serves one accepted socket over HTTP: / upgrades to a WebSocket session, /health reports the
 * editor's state, and /mcp answers one JSON-RPC call. serve_connection loops over the requests of
 * a kept-alive connection; it reads a header, checks Host and Origin, picks the route, and reads a
 * body only for an /mcp call that passed its checks. Answers and refusals are built as a Reply and
 * sent by write_reply, whose result tells whether another request may follow. The loop shares one
 * read buffer and one deadline, which is re-armed before each socket operation and must be
 * released before the socket goes to run_ws_session or linger_close.
 */
#include "ide/http_routes.h"

#include <utility>  // before asio/awaitable.hpp, which needs std::exchange
#include <algorithm>
#include <chrono>
#include <iterator>
#include <limits>
#include <vector>
#include <optional>
#include <string>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "ide/connection_deadline.h"
#include "ide/json_text.h"
#include "ide/request_checks.h"
#include "ide/rpc_handler.h"
#include "ide/rpc_request.h"
#include "ide/shared_state.h"
#include "ide/ws_frames.h"
#include "ide/ws_session.h"

namespace oradel::ide {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Applied twice for /mcp: to the declared Content-Length before anything is read, and by the body
// parser while reading, which also covers chunked bodies that declare no length.
constexpr std::uint64_t kMaxBodyBytes = 2'097'152;
constexpr std::uint32_t kHeaderLimit = 64 * 1024;
// Caps the read buffer while a body is read. Reaching it surfaces as buffer_overflow, which
// body_refusal turns into an answer.
constexpr std::size_t kChunkedFramingLimit = 128 * 1024;
// From a request's first byte to its last, and for the answer to leave.
constexpr auto kRequestReadLimit = std::chrono::seconds(10);
constexpr auto kReplyWriteLimit = std::chrono::seconds(10);
constexpr auto kKeepAliveIdleLimit = std::chrono::seconds(30);
constexpr auto kLingerLimit = std::chrono::seconds(2);
constexpr const char* kTokenHeader = "x-claude-code-ide-authorization";
constexpr const char* kPlainText = "text/plain; charset=utf-8";

struct Reply {
    http::status status = http::status::ok;
    std::string content_type;
    std::string body;
    std::string allow;   // for 405
    bool close = false;  // the request's body was left unread
};

Reply plain(http::status status, std::string body) { return Reply{status, kPlainText, std::move(body), {}, false}; }

using HeaderRequest = http::request_header<>;

// Returns a view into req, so it must not outlive the request. An absent header and an empty one
// both give an empty view; has_header tells them apart.
std::string_view first_header(const HeaderRequest& req, std::string_view name) {
    const auto it = req.find(beast::string_view(name.data(), name.size()));
    if (it == req.end()) return {};
    return std::string_view(it->value().data(), it->value().size());
}

bool has_header(const HeaderRequest& req, std::string_view name) {
    return req.find(beast::string_view(name.data(), name.size())) != req.end();
}

// Exactly one Host header, naming this endpoint's loopback address.
bool is_own_host(const HeaderRequest& req, std::uint16_t port) {
    const auto hosts = req.equal_range(http::field::host);
    if (hosts.first == hosts.second || std::next(hosts.first) != hosts.second) return false;
    return is_own_host_value(std::string_view(hosts.first->value().data(), hosts.first->value().size()), port);
}

// Every Origin header given, if any, names this machine.
bool origins_are_loopback(const HeaderRequest& req) {
    const auto origins = req.equal_range(http::field::origin);
    for (auto it = origins.first; it != origins.second; ++it)
        if (!is_loopback_origin(std::string_view(it->value().data(), it->value().size()))) return false;
    return true;
}

bool wants_keep_alive(const HeaderRequest& req) {
    const std::string_view connection = first_header(req, "Connection");
    // Beast writes the version as major times ten plus minor, so 11 is HTTP/1.1. From there on
    // connections persist unless the client says close; an HTTP/1.0 client has to ask for
    // keep-alive.
    if (req.version() >= 11) return !header_has_token(connection, "close");
    return header_has_token(connection, "keep-alive");
}

bool token_matches(const HeaderRequest& req, const IdeSharedState& shared) {
    const std::string presented = presented_token(first_header(req, kTokenHeader));
    // An empty presented token is refused before the comparison, so it cannot match whatever token
    // is stored.
    return !presented.empty() && constant_time_equal(presented, shared.auth_token());
}

std::string_view path_of(const HeaderRequest& req) {
    std::string_view target(req.target().data(), req.target().size());
    const auto query = target.find('?');
    // Without a query, find gives npos and substr keeps the whole target; "/mcp?x=1" becomes
    // "/mcp". The view points into req.
    return target.substr(0, query);
}

Reply health(const IdeSharedState& shared) {
    const HealthFacts facts = shared.health();
    const nlohmann::json body = {
        {"clients", facts.clients},
        {"has_file", facts.has_file},
        {"has_selection", facts.has_selection},
        {"markdown_length", facts.markdown_length},
        {"ok", true},
    };
    return Reply{http::status::ok, "application/json", compact_json(body), {}, false};
}

Reply mcp_answer(const IdeSharedState& shared, std::string_view body) {
    auto read = json_rpc_request_deserialize(body);
    if (auto* error = std::get_if<RequestReadError>(&read)) {
        // Text that is not JSON gets 400, while JSON of the wrong shape gets 422. Once the request
        // has been read, the HTTP status is 200 whatever handle_rpc puts in its answer.
        if (error->category == RequestReadError::Category::malformed)
            return plain(http::status::bad_request, "Failed to parse the request body as JSON: " + error->text);
        return plain(http::status::unprocessable_entity,
                     "Failed to deserialize the JSON body into the target type: " + error->text);
    }
    const nlohmann::json answer = handle_rpc(shared, std::move(std::get<JsonRpcRequest>(read)));
    return Reply{http::status::ok, "application/json", compact_json(answer), {}, false};
}

// The answer to a body that could not be read; the connection closes after it.
Reply body_refusal(const boost::system::error_code& ec, const beast::flat_buffer& pending) {
    Reply r;
    if (ec == http::error::body_limit) {
        r = plain(http::status::payload_too_large, "Failed to buffer the request body: length limit exceeded");
    } else if (ec == http::error::buffer_overflow) {
        // The buffer still holds the bytes the parser could not finish, and these show whether a
        // trailer or a chunk line hit the cap.
        const std::string_view rest(static_cast<const char*>(pending.data().data()), pending.size());
        r = in_chunked_trailer(rest)
                ? plain(http::status::request_header_fields_too_large,
                        "Failed to buffer the request body: trailer too large")
                : plain(http::status::bad_request, "Failed to buffer the request body: chunk line too long");
    } else {
        r = plain(http::status::bad_request, "Failed to buffer the request body: " + ec.message());
    }
    // The rest of the body may still arrive, and on a kept-open connection it would be parsed as
    // the next request.
    r.close = true;
    return r;
}

// The upgrade checks, in the order agents' clients expect their answers.
std::optional<Reply> upgrade_refusal(const HeaderRequest& req, bool body_follows, const IdeSharedState& shared) {
    // The token is checked last, so a plain GET without upgrade headers is told about its
    // Connection header with 400 rather than getting 401.
    if (req.method() != http::verb::get) return plain(http::status::method_not_allowed, "Request method must be `GET`");
    if (!header_has_token(first_header(req, "Connection"), "upgrade"))
        return plain(http::status::bad_request, "Connection header did not include 'upgrade'");
    if (!equals_ignore_case(first_header(req, "Upgrade"), "websocket"))
        return plain(http::status::bad_request, "`Upgrade` header did not include 'websocket'");
    if (!equals_ignore_case(first_header(req, "Sec-WebSocket-Version"), "13"))
        return plain(http::status::bad_request, "`Sec-WebSocket-Version` header did not include '13'");
    if (!has_header(req, "Sec-WebSocket-Key"))
        return plain(http::status::bad_request, "`Sec-WebSocket-Key` header missing");
    // The upgrade needs exactly HTTP/1.1 and no body, since bytes after the header are handed on
    // as WebSocket data.
    if (req.version() != 11 || body_follows)
        return plain(http::status::upgrade_required,
                     "WebSocket request couldn't be upgraded since no upgrade state was present");
    if (!token_matches(req, shared)) return plain(http::status::unauthorized, "unauthorized");
    return std::nullopt;
}

std::string switching_protocols(const HeaderRequest& req) {
    std::string head =
        "HTTP/1.1 101 Switching Protocols\r\n"
        "connection: upgrade\r\n"
        "upgrade: websocket\r\n"
        "sec-websocket-accept: " +
        websocket_accept_key(first_header(req, "Sec-WebSocket-Key")) + "\r\n";
    // The agent drops a 101 that names no subprotocol when it offered "mcp".
    const auto offered = req.equal_range(http::field::sec_websocket_protocol);
    // The header may be repeated, so each field is searched; the first one offering "mcp" adds the
    // answer line once.
    for (auto field = offered.first; field != offered.second; ++field) {
        if (header_has_token(std::string_view(field->value().data(), field->value().size()), "mcp")) {
            head += "sec-websocket-protocol: mcp\r\n";
            break;
        }
    }
    return head + "\r\n";
}

// Coroutines here take their parameters by value: callers pass named values
// (moved), never a braced or returned temporary, which g++ 12 frees twice.
asio::awaitable<bool> write_reply(tcp::socket& socket, const HeaderRequest& req, Reply reply) {
    http::response<http::string_body> res{reply.status, req.version()};
    if (!reply.content_type.empty()) res.set(http::field::content_type, reply.content_type);
    if (!reply.allow.empty()) res.set(http::field::allow, reply.allow);
    // The same value goes into the response header and the return value, so the client is told
    // exactly what the caller will do.
    const bool keep_alive = wants_keep_alive(req) && !reply.close;
    res.keep_alive(keep_alive);
    res.body() = std::move(reply.body);
    // Sets the framing headers from the body, so this has to follow the move of the body into res.
    res.prepare_payload();
    boost::system::error_code ec;
    // A HEAD answer carries the headers of the matching GET, its Content-Length included, but no
    // body bytes.
    if (req.method() == http::verb::head) {
        http::response_serializer<http::string_body> sr{res};
        co_await http::async_write_header(socket, sr, asio::redirect_error(asio::use_awaitable, ec));
    } else {
        co_await http::async_write(socket, res, asio::redirect_error(asio::use_awaitable, ec));
    }
    co_return !ec && keep_alive;
}

// Ends the connection so that a client still sending a refused body gets to read
// the answer instead of a reset: stop sending, drain for a while, then close.
asio::awaitable<void> linger_close(tcp::socket& socket) {
    boost::system::error_code ec;
    socket.shutdown(tcp::socket::shutdown_send, ec);
    // When the shutdown fails, the peer is usually gone already and there is nothing to drain.
    if (!ec) {
        ConnectionDeadline deadline(socket);
        deadline.expire_after(kLingerLimit);
        std::vector<char> sink(64 * 1024);
        // Draining stops at the client's end of stream, at another read error, after two seconds
        // or after 8 MiB, whichever comes first, so a client that keeps sending cannot hold the
        // connection open.
        for (std::size_t drained = 0; drained < (8u << 20);) {
            const std::size_t n =
                co_await socket.async_read_some(asio::buffer(sink), asio::redirect_error(asio::use_awaitable, ec));
            if (ec) break;
            drained += n;
        }
    }
    socket.close(ec);
}

}  // namespace

// The ticket is a by-value parameter, so the connection's pending place is given back on every way
// out of the coroutine, or earlier once the upgrade succeeds.
asio::awaitable<void> serve_connection(tcp::socket socket, std::shared_ptr<IdeSharedState> shared,
                                       ConnectionLimit::Ticket ticket) {
    boost::system::error_code ec;
    // Sends small writes at once instead of holding them back to be merged with later ones.
    socket.set_option(tcp::no_delay(true), ec);
    const std::uint16_t port = socket.local_endpoint(ec).port();
    ConnectionDeadline deadline(socket);
    beast::flat_buffer buffer;
    const std::size_t unlimited = buffer.max_size();
    bool first_request = true;
    for (;;) {
        // Bytes of a pipelined request may already be in the buffer. Waiting for the socket to
        // become readable would then stall, as the client may send nothing more until it is
        // answered.
        if (!first_request && buffer.size() == 0) {
            // A kept-alive client may wait a while before its next request.
            deadline.expire_after(kKeepAliveIdleLimit);
            co_await socket.async_wait(tcp::socket::wait_read, asio::redirect_error(asio::use_awaitable, ec));
            if (ec) break;
        }
        first_request = false;
        // Replaces the idle limit of 30 seconds: once bytes have arrived, the header has 10
        // seconds to be complete.
        deadline.expire_after(kRequestReadLimit);
        // Parsing with an empty body type stops after the header, so the route can be chosen and
        // checked before any body is accepted.
        http::request_parser<http::empty_body> parser;
        parser.header_limit(kHeaderLimit);
        // Limits are checked per route; boost::none here trips a comparison bug of Beast 1.74.
        parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        co_await http::async_read_header(socket, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            // A client that timed out gets no answer, and neither does one that closed or reset
            // the connection; other errors, such as a malformed or oversized header, get a bare
            // 400.
            if (deadline.expired()) break;
            if (ec != http::error::end_of_stream && ec != asio::error::eof && ec != asio::error::connection_reset &&
                ec != asio::error::operation_aborted) {
                // The failed parser may hold only half a request, so a fresh header supplies the
                // version for the answer.
                HeaderRequest bad;
                bad.version(11);
                Reply refusal{http::status::bad_request, {}, {}, {}, true};
                deadline.expire_after(kReplyWriteLimit);
                co_await write_reply(socket, bad, std::move(refusal));
            }
            break;
        }
        HeaderRequest& req = parser.get();
        // True for a chunked request or a Content-Length above zero; a chunked body counts even if
        // it turns out to be empty.
        const bool body_follows = parser.chunked() || parser.content_length().value_or(0) > 0;
        // req and path refer into parser and must not be used once it has been moved into
        // body_parser.
        const std::string_view path = path_of(req);
        const http::verb method = req.method();
        std::optional<Reply> reply;

        // After a DNS rebinding a page elsewhere reaches us under its own host
        // name; a page elsewhere is also refused by its Origin. Command-line
        // clients send no Origin.
        if (!is_own_host(req, port)) {
            reply = plain(http::status::forbidden, "forbidden host");
        } else if (!origins_are_loopback(req)) {
            reply = plain(http::status::forbidden, "forbidden origin");
        } else if (path == "/") {
            if (method != http::verb::get && method != http::verb::head) {
                reply = Reply{http::status::method_not_allowed, {}, {}, "GET,HEAD", false};
            } else if (auto refusal = upgrade_refusal(req, body_follows, *shared)) {
                reply = std::move(refusal);
            } else {
                const std::string head = switching_protocols(req);
                deadline.expire_after(kReplyWriteLimit);
                co_await asio::async_write(socket, asio::buffer(head), asio::redirect_error(asio::use_awaitable, ec));
                if (ec) co_return;
                // An authenticated session may stay idle for hours.
                deadline.release();
                ticket.release();
                // The buffer goes along because the client's first frames may have been read
                // together with its handshake. The deadline was released first, as it points at
                // the socket being moved from.
                co_await run_ws_session(std::move(socket), std::move(buffer), shared);
                co_return;
            }
        } else if (path == "/health") {
            if (method == http::verb::get || method == http::verb::head)
                reply = health(*shared);
            else
                reply = Reply{http::status::method_not_allowed, {}, {}, "GET,HEAD", false};
        } else if (path == "/mcp") {
            if (method != http::verb::post) {
                reply = Reply{http::status::method_not_allowed, {}, {}, "POST", false};
            } else if (!token_matches(req, *shared)) {
                // Comes before the body is read, so a caller without the token cannot make the
                // endpoint buffer up to 2 MiB.
                reply = plain(http::status::unauthorized, "unauthorized");
            } else if (!is_json_content_type(first_header(req, "Content-Type"))) {
                reply = plain(http::status::unsupported_media_type,
                              "Expected request with `Content-Type: application/json`");
            } else if (parser.content_length().value_or(0) > kMaxBodyBytes) {
                reply =
                    plain(http::status::payload_too_large, "Failed to buffer the request body: length limit exceeded");
            } else {
                // Such a client holds its body back until told to go on. The interim answer is
                // sent only after the checks above, so a refused client gets its final status
                // instead.
                if (header_has_token(first_header(req, "Expect"), "100-continue")) {
                    static const std::string go_on = "HTTP/1.1 100 Continue\r\n\r\n";
                    deadline.expire_after(kReplyWriteLimit);
                    co_await asio::async_write(socket, asio::buffer(go_on),
                                               asio::redirect_error(asio::use_awaitable, ec));
                    if (ec) break;
                }
                // Carries the parsed header over to a parser that stores the body; body bytes that
                // arrived with the header are still in buffer.
                http::request_parser<http::string_body> body_parser{std::move(parser)};
                body_parser.body_limit(kMaxBodyBytes);
                // Chunk lines and trailers wait in the buffer until complete; its
                // cap keeps a never-ending one from growing it.
                buffer.max_size(std::max(buffer.size(), kChunkedFramingLimit));
                // Starts the time afresh, so the body has its own 10 seconds apart from the
                // header's.
                deadline.expire_after(kRequestReadLimit);
                co_await http::async_read(socket, buffer, body_parser, asio::redirect_error(asio::use_awaitable, ec));
                // Lifts the cap again before the buffer serves the next request, on success and
                // failure alike.
                buffer.max_size(unlimited);
                if (ec) {
                    if (deadline.expired()) break;
                    Reply refusal = body_refusal(ec, buffer);
                    deadline.expire_after(kReplyWriteLimit);
                    co_await write_reply(socket, body_parser.get(), std::move(refusal));
                    break;
                }
                auto& full = body_parser.get();
                Reply answer = mcp_answer(*shared, full.body());
                deadline.expire_after(kReplyWriteLimit);
                if (!co_await write_reply(socket, full, std::move(answer))) break;
                // Skips the common reply below: this body was read to its end, so the connection
                // may stay open, whereas body_follows would force it to close.
                continue;
            }
        } else {
            reply = Reply{http::status::not_found, {}, {}, {}, false};
        }

        // A body reaching this point was never read and would be taken for the next request. A
        // POST to /health with Content-Length 5, for example, gets its 405 and then the connection
        // ends.
        reply->close = reply->close || body_follows;
        deadline.expire_after(kReplyWriteLimit);
        if (!co_await write_reply(socket, req, std::move(*reply))) break;
    }
    // Once set, expired stays true through re-arming and release, so it covers a timeout in
    // whichever step ended the loop.
    const bool timed_out = deadline.expired();
    deadline.release();
    // A client that used up its time gets no further seconds of draining. The others do, under
    // linger_close's own deadline, which is why this one is released first.
    if (timed_out) {
        socket.close(ec);
        co_return;
    }
    co_await linger_close(socket);
}

}  // namespace oradel::ide
