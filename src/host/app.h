#pragma once
// The application handle that commands and plug-ins receive. The window shell
// implements it per platform; tests implement it with a fake.

#include <filesystem>
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace boost::asio {
class thread_pool;
}

namespace oradel::host {

class App {
public:
    virtual ~App() = default;

    // Queues an event for every window; callable from any thread. Events keep
    // their order. The payload is always JSON-encoded, never spliced into script.
    virtual void emit(std::string_view event, const nlohmann::json& payload) = 0;

    // The application's local data folder ($XDG_DATA_HOME/<identifier>); may not exist yet.
    virtual std::filesystem::path local_data_dir() const = 0;

    // The asynchronous runtime on which task commands run.
    virtual boost::asio::thread_pool& runtime() = 0;

    // Runs fn on the main (window) thread.
    virtual void run_on_main(std::function<void()> fn) = 0;

    // Ends the event loop; the exit handler runs, then the process ends with code.
    virtual void request_exit(int code) = 0;
    // Asks the page first, as the window's close button does; when it may close,
    // ends like request_exit and then execs the program path recorded at
    // start-up. decided(true) comes before the restart, decided(false) when the
    // user chose to stay. May be called from any thread.
    virtual void request_restart(std::function<void(bool restarting)> decided) = 0;

    // Main-window operations; each is a no-op when the window does not exist.
    virtual void restore_and_focus_main() = 0;
    virtual void toggle_maximize_main() = 0;
    // The platform's main window object (GtkWindow* on Linux), or nullptr.
    virtual void* native_main_window() = 0;
};

}  // namespace oradel::host
