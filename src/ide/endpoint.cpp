// The endpoint's start: token, listener on 127.0.0.1, lock file, serving.

#include <utility>  // before asio/awaitable.hpp, which needs std::exchange

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "ide/http_routes.h"
#include "ide/ide.h"
#include "ide/json_text.h"
#include "os/private_files.h"
#include "os/this_process.h"
#include "ide/shared_state.h"
#include "ide/token.h"
#include "base/utf8.h"

namespace oradel::ide {
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// An environment variable that is set and valid UTF-8; an empty value counts.
std::optional<std::string> unicode_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !base::utf8_valid(value)) return std::nullopt;
    return std::string(value);
}

std::optional<std::filesystem::path> home_folder() {
    for (const char* name : {"USERPROFILE", "HOME"}) {
        const char* value = std::getenv(name);
        if (value && *value) return std::filesystem::path(value);
    }
    return std::nullopt;
}

std::string lock_file_text(const std::string& token) {
    std::string workspace = unicode_env("USERPROFILE").value_or(unicode_env("HOME").value_or("."));
    const nlohmann::json lock = {
        {"authToken", token},
        {"ideName", "Oradel"},
        {"pid", os::own_process_id()},
        // Tells the agent which path conventions the editor uses.
        {"runningInWindows", false},
        {"transport", "ws"},
        {"workspaceFolders", nlohmann::json::array({workspace})},
    };
    return compact_json(lock);
}

// Connections that have not become an authenticated session yet; the rest are
// closed at once, so the descriptors left stay with the editor.
constexpr std::size_t kMaxPendingConnections = 256;
// Out of descriptors: the backlog waits instead of a loop spinning on accept.
constexpr auto kAcceptBackOff = std::chrono::milliseconds(100);

bool out_of_descriptors(const boost::system::error_code& ec) {
    return ec == asio::error::no_descriptors || ec == boost::system::errc::too_many_files_open_in_system ||
           ec == asio::error::no_buffer_space || ec == asio::error::no_memory;
}

// Connections are spread over single-threaded contexts: a connection's reader
// and writer then never hop between threads, which keeps round trips short.
// Coroutine parameters are named values, never temporaries (see http_routes.h).
asio::awaitable<void> accept_loop(tcp::acceptor acceptor, std::vector<asio::io_context*> contexts,
                                  std::shared_ptr<IdeSharedState> shared) {
    auto limit = std::make_shared<ConnectionLimit>(kMaxPendingConnections);
    asio::steady_timer back_off(acceptor.get_executor());
    std::size_t next = 0;
    for (;;) {
        auto strand = asio::make_strand(*contexts[next++ % contexts.size()]);
        boost::system::error_code ec;
        std::optional<tcp::socket> socket;
        try {
            socket.emplace(strand);
        } catch (const boost::system::system_error& e) {
            // A context's first socket opens its reactor's descriptors; out of
            // them, this throws, and the loop must outlive it.
            ec = e.code();
        }
        if (socket) co_await acceptor.async_accept(*socket, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            if (ec == asio::error::operation_aborted) co_return;
            if (!socket || out_of_descriptors(ec)) {
                back_off.expires_after(kAcceptBackOff);
                co_await back_off.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            }
            continue;  // or a connection that died in the backlog
        }
        ConnectionLimit::Ticket ticket;
        if (!ConnectionLimit::try_enter(limit, ticket)) {
            socket->close(ec);
            continue;
        }
        asio::co_spawn(strand, serve_connection(std::move(*socket), shared, std::move(ticket)), asio::detached);
    }
}

Result<IdeHandle> start_ide_server(std::vector<asio::io_context*> contexts, const std::string& token) {
    asio::io_context& io = *contexts.front();
    auto shared = std::make_shared<IdeSharedState>(token);

    boost::system::error_code ec;
    tcp::acceptor acceptor(io);
    const tcp::endpoint loopback(asio::ip::address_v4::loopback(), 0);
    acceptor.open(loopback.protocol(), ec);
    if (!ec) acceptor.bind(loopback, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return fail(os_error_text(ec.value()));
    const tcp::endpoint local = acceptor.local_endpoint(ec);
    if (ec) return fail(os_error_text(ec.value()));
    const std::uint16_t port = local.port();

    const auto home = home_folder();
    if (!home) return fail("no home directory");
    // Agents trust what the lock file says, so it goes only where no other user
    // can swap it; without it the endpoint still serves the agents this
    // program starts, which are handed its port directly.
    const std::filesystem::path lock_below = std::filesystem::path(".claude") / "ide";
    std::filesystem::path lock_path;
    if (const auto unsafe = os::unsafe_private_path(*home, lock_below)) {
        std::cerr << "WARNING: no lock file written: " << *unsafe << std::endl;
    } else {
        const std::filesystem::path lock_folder = *home / lock_below;
        if (auto made = os::create_private_folders(lock_folder); !made) return fail(made.error());
        lock_path = lock_folder / (std::to_string(port) + ".lock");
        if (auto written = os::write_private_file(lock_path, lock_file_text(token)); !written)
            return fail(written.error());
    }

    asio::co_spawn(io, accept_loop(std::move(acceptor), std::move(contexts), shared), asio::detached);
    return IdeHandle{lock_path, shared, port};
}

constexpr int kOwnMappingBytes = 1 << 20;

unsigned worker_count() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 2u, 16u);
}

void run_forever(asio::io_context& io) {
    for (;;) {
        try {
            io.run();
            return;
        } catch (...) {
            // A handler that throws must not end the endpoint.
        }
    }
}

}  // namespace

void ide_server_thread(std::promise<std::optional<IdeHandle>> start) {
    // Messages and answers reach tens of MiB. With the allocator's sliding
    // threshold, blocks that size end up inside its heaps once one was freed,
    // and an idle session's memory would never go back; a fixed one keeps
    // them mapped on their own and returned when freed.
    os::map_blocks_apart_from(kOwnMappingBytes);
    const auto token = random_uuid_v4();
    if (!token) {
        // Without a random source there is no safe token; the broken promise
        // tells start-up that the endpoint is off.
        std::cerr << "fatal: the system random source failed; the IDE server cannot start" << std::endl;
        return;
    }
    std::vector<std::unique_ptr<asio::io_context>> owned;
    std::vector<asio::io_context*> contexts;
    try {
        for (unsigned k = 0; k < worker_count(); ++k) {
            owned.push_back(std::make_unique<asio::io_context>(1));
            contexts.push_back(owned.back().get());
        }
    } catch (const std::exception& e) {
        std::cerr << "fatal: failed to build the asynchronous runtime: " << e.what() << std::endl;
        return;
    }
    auto started = [&]() -> Result<IdeHandle> {
        try {
            return start_ide_server(contexts, *token);
        } catch (const std::exception& e) { return fail(e.what()); }
    }();
    if (!started) {
        std::cerr << "IDE server failed: " << started.error() << std::endl;
        start.set_value(std::nullopt);
        return;
    }
    start.set_value(std::move(started).value());

    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    for (auto* io : contexts) work.push_back(asio::make_work_guard(*io));
    std::vector<std::thread> workers;
    for (std::size_t k = 1; k < contexts.size(); ++k) workers.emplace_back([io = contexts[k]] { run_forever(*io); });
    run_forever(*contexts.front());
    for (auto& w : workers) w.join();
}

void remove_lock_file(const std::filesystem::path& path) {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove(path, ignored);
}

}  // namespace oradel::ide
