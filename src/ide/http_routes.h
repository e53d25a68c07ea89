#pragma once
// Serves one accepted connection: HTTP/1.1 requests to POST "/mcp" and
// GET "/health", and the WebSocket upgrade on GET "/".

#include <memory>
#include <utility>  // before asio/awaitable.hpp, which needs std::exchange

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "ide/connection_limit.h"

namespace oradel::ide {

class IdeSharedState;

// Holds its ticket until the connection ends or becomes an authenticated session.
// A coroutine: pass it named values (moved), never a braced or returned temporary.
boost::asio::awaitable<void> serve_connection(boost::asio::ip::tcp::socket socket,
                                              std::shared_ptr<IdeSharedState> shared, ConnectionLimit::Ticket ticket);

}  // namespace oradel::ide
