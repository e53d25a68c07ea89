#pragma once
// One agent's WebSocket session after the 101 answer: a reader that handles
// requests one at a time in arrival order, and one writer that empties the
// client's bounded queue (answers and notifications alike) in queue order.

#include <memory>
#include <utility>  // before asio/awaitable.hpp, which needs std::exchange

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>

namespace oradel::ide {

class IdeSharedState;

// Runs on the connection's strand until the message stream ends. Bytes the
// client sent after its upgrade request arrive in `pending`. A coroutine: pass
// it named values (moved), never a braced or returned temporary.
boost::asio::awaitable<void> run_ws_session(boost::asio::ip::tcp::socket socket, boost::beast::flat_buffer pending,
                                            std::shared_ptr<IdeSharedState> shared);

}  // namespace oradel::ide
