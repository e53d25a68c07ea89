#pragma once
// The GTK implementation of the application handle: one main window with its
// web view, the event queue that feeds it and the exit/restart state.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/thread_pool.hpp>

#include "host/app.h"
#include "host/event_queue.h"
#include "host/router.h"
#include "host/shell.h"

namespace oradel::host::gtk {

// Where the page fetches a delivery's body (an address of the page's own).
inline constexpr std::string_view kEventBodyPath = "/__events/";

class GtkApp final : public App {
public:
    GtkApp(ShellSetup setup, std::string program_path);
    ~GtkApp() override;

    void emit(std::string_view event, const nlohmann::json& payload) override;
    std::filesystem::path local_data_dir() const override;
    boost::asio::thread_pool& runtime() override { return pool_; }
    void run_on_main(std::function<void()> fn) override;
    void request_exit(int code) override;
    void request_restart(std::function<void(bool)> decided) override;
    void restore_and_focus_main() override;
    void toggle_maximize_main() override;
    void* native_main_window() override { return window_; }

    // Opens the main window with the page; on the main thread, once GTK is up.
    void open_main_window();
    // Runs the loop until an exit is requested, then after_loop and the exit
    // handler, then ends or restarts the process.
    [[noreturn]] void run_until_exit(const std::function<void()>& after_loop);

    const ShellSetup& setup() const { return setup_; }
    Router& router() { return router_; }
    EventQueue& events() { return events_; }
    const std::string& bridge_token() const { return bridge_token_; }
    WebKitWebView* view() const { return view_; }

    // The page's answer to a close request: "close", "stay", or "asking" while the user decides.
    void on_close_answer(const nlohmann::json& answer);

    // The body of a delivery, once, for the page's fetch of it (kEventBodyPath + id).
    std::optional<std::string> take_event_body(std::uint64_t id);
    // A new page was committed: nothing queued or unfetched is for it.
    void page_replaced();

private:
    void schedule_flush();
    // The window's close button: the page flushes the document first, within kCloseWaitMs.
    void on_close_requested();
    void begin_close(bool restart, std::function<void(bool)> decided);
    void finish_close();
    void stay_open();
    void cancel_close_deadline();
    void restart_now();
    void flush_events();
    void end_flush();
    static void on_flush_done(GObject* source, GAsyncResult* result, gpointer self);

    ShellSetup setup_;
    EventQueue events_;
    PluginRegistry plugins_;
    Router router_;
    boost::asio::thread_pool pool_{4};
    std::string program_path_;
    std::string bridge_token_;

    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    bool flush_in_flight_ = false;
    // A flush with a body lasts until the page has fetched it, so that the
    // events meanwhile gather into the next, larger one.
    bool script_done_ = false;
    std::uint64_t awaited_body_ = 0;
    guint body_deadline_ = 0;
    std::map<std::uint64_t, std::string> bodies_;
    bool close_pending_ = false;
    bool close_restarts_ = false;
    std::vector<std::function<void(bool)>> close_waiting_;
    guint close_deadline_ = 0;

    std::atomic<bool> exit_requested_{false};
    int exit_code_ = 0;
    bool restart_ = false;
};

}  // namespace oradel::host::gtk
