#include "host/gtk/gtk_app.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

#include "os/user_folders.h"
#include "config/builtin_config.h"
#include "host/event_plugin.h"
#include "host/gtk/main_window.h"
#include "os/restart.h"

namespace oradel::host::gtk {

namespace {

std::string random_token() {
    std::random_device rd;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i) token += kHex[rd() & 15];
    return token;
}

constexpr char kCloseRequested[] = "window:close-requested";
constexpr char kCloseAnswer[] = "window:close-answer";
// Long enough for the last write of a document, short enough to feel like a close.
constexpr guint kCloseWaitMs = 2000;
// The page fetches a delivery's body as it runs the delivery's script.
constexpr guint kBodyWaitMs = 2000;
constexpr std::size_t kKeptBodies = 8;

PluginRegistry with_event_plugin(PluginRegistry plugins, EventQueue& queue, GtkApp& app) {
    register_event_plugin(plugins, queue);
    register_event_emit(plugins, [&app](const std::string& event, const nlohmann::json& payload) {
        if (event == kCloseAnswer) app.on_close_answer(payload);
        app.emit(event, payload);
    });
    return plugins;
}

}  // namespace

GtkApp::GtkApp(ShellSetup setup, std::string program_path)
    : setup_(std::move(setup)),
      plugins_(with_event_plugin(std::move(setup_.plugins), events_, *this)),
      router_(setup_.access, plugins_, setup_.app_commands),
      program_path_(std::move(program_path)),
      bridge_token_(random_token()) {}

GtkApp::~GtkApp() = default;

void GtkApp::emit(std::string_view event, const nlohmann::json& payload) {
    if (events_.push(event, payload)) schedule_flush();
}

std::filesystem::path GtkApp::local_data_dir() const {
    const auto data = os::xdg_folder("XDG_DATA_HOME", ".local/share").value_or("/.local/share");
    return data / std::string(setup_.config->identifier);
}

void GtkApp::run_on_main(std::function<void()> fn) {
    auto* boxed = new std::function<void()>(std::move(fn));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// The first event after a quiet spell goes out on the next turn of the main
// loop, so an echo is not held back; while one delivery script runs, later
// events gather for the next one, which is what batches a burst.
void GtkApp::schedule_flush() {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer self) -> gboolean {
            static_cast<GtkApp*>(self)->flush_events();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void GtkApp::flush_events() {
    if (flush_in_flight_) return;
    Delivery delivery = events_.take();
    if (delivery.script.empty()) return;
    if (!view_) {
        while (!events_.take().script.empty()) {}
        return;
    }
    flush_in_flight_ = true;
    script_done_ = false;
    awaited_body_ = delivery.body_id;
    if (awaited_body_) {
        // Unfetched bodies of pages that never asked are not kept for ever.
        while (bodies_.size() >= kKeptBodies) bodies_.erase(bodies_.begin());
        bodies_[awaited_body_] = std::move(delivery.body);
    }
    webkit_web_view_evaluate_javascript(view_, delivery.script.data(), static_cast<gssize>(delivery.script.size()),
                                        nullptr, nullptr, nullptr, &GtkApp::on_flush_done, this);
}

void GtkApp::end_flush() {
    if (body_deadline_) g_source_remove(body_deadline_);
    body_deadline_ = 0;
    awaited_body_ = 0;
    flush_in_flight_ = false;
    schedule_flush();
}

void GtkApp::on_flush_done(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error))
        g_object_unref(value);
    self->script_done_ = true;
    if (error) {
        g_error_free(error);  // a page that is gone or reloading just misses the batch
        self->bodies_.erase(self->awaited_body_);
        self->awaited_body_ = 0;
    }
    if (!self->awaited_body_) return self->end_flush();
    // A page that ran the script but never fetches the body holds back no later event for long.
    self->body_deadline_ = g_timeout_add(
        kBodyWaitMs,
        [](gpointer app) -> gboolean {
            auto* me = static_cast<GtkApp*>(app);
            me->body_deadline_ = 0;
            me->end_flush();
            return G_SOURCE_REMOVE;
        },
        self);
}

std::optional<std::string> GtkApp::take_event_body(std::uint64_t id) {
    auto it = bodies_.find(id);
    if (it == bodies_.end()) return std::nullopt;
    std::string body = std::move(it->second);
    bodies_.erase(it);
    if (id == awaited_body_) {
        awaited_body_ = 0;
        if (script_done_) end_flush();
    }
    return body;
}

void GtkApp::page_replaced() {
    events_.reset();
    bodies_.clear();
    if (awaited_body_ && script_done_) end_flush();
    awaited_body_ = 0;
}

void GtkApp::request_exit(int code) {
    run_on_main([this, code] {
        if (exit_requested_.exchange(true)) return;
        exit_code_ = code;
        if (gtk_main_level() > 0) gtk_main_quit();
    });
}

void GtkApp::request_restart(std::function<void(bool)> decided) {
    run_on_main([this, decided = std::move(decided)]() mutable { begin_close(true, std::move(decided)); });
}

void GtkApp::restart_now() {
    if (exit_requested_.exchange(true)) return;
    restart_ = true;
    if (gtk_main_level() > 0) gtk_main_quit();
}

void GtkApp::restore_and_focus_main() {
    run_on_main([this] {
        if (!window_ || !gtk_widget_get_visible(window_)) return;
        gtk_window_deiconify(GTK_WINDOW(window_));
        gtk_window_present(GTK_WINDOW(window_));
    });
}

void GtkApp::toggle_maximize_main() {
    run_on_main([this] {
        if (!window_) return;
        if (gtk_window_is_maximized(GTK_WINDOW(window_)))
            gtk_window_unmaximize(GTK_WINDOW(window_));
        else
            gtk_window_maximize(GTK_WINDOW(window_));
    });
}

void GtkApp::open_main_window() {
    MainWindow made = create_main_window(*this);
    window_ = made.window;
    view_ = made.view;
    g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                         static_cast<GtkApp*>(self)->on_close_requested();
                         return TRUE;
                     }),
                     this);
    // window.close() from the page (and a driver's close) ends the program the same way.
    g_signal_connect(view_, "close",
                     G_CALLBACK(+[](WebKitWebView*, gpointer self) { static_cast<GtkApp*>(self)->request_exit(0); }),
                     this);
}

void GtkApp::on_close_requested() { begin_close(false, {}); }

// The window's close button and a restart take the same road: the page writes
// the document or asks, then the program ends or restarts. A restart asked for
// while a close is pending turns that close into a restart.
void GtkApp::begin_close(bool restart, std::function<void(bool)> decided) {
    if (restart) close_restarts_ = true;
    if (decided) close_waiting_.push_back(std::move(decided));
    if (close_pending_) return;
    if (!events_.listening(kCloseRequested)) return finish_close();
    close_pending_ = true;
    emit(kCloseRequested, nullptr);
    cancel_close_deadline();
    close_deadline_ = g_timeout_add(
        kCloseWaitMs,
        [](gpointer self) -> gboolean {
            auto* app = static_cast<GtkApp*>(self);
            app->close_deadline_ = 0;
            app->finish_close();
            return G_SOURCE_REMOVE;
        },
        this);
}

void GtkApp::finish_close() {
    cancel_close_deadline();
    for (auto& decided : std::exchange(close_waiting_, {})) decided(true);
    if (close_restarts_)
        restart_now();
    else
        request_exit(0);
}

void GtkApp::stay_open() {
    cancel_close_deadline();
    close_pending_ = false;
    close_restarts_ = false;
    for (auto& decided : std::exchange(close_waiting_, {})) decided(false);
}

void GtkApp::cancel_close_deadline() {
    if (close_deadline_ != 0) g_source_remove(close_deadline_);
    close_deadline_ = 0;
}

void GtkApp::on_close_answer(const nlohmann::json& answer) {
    run_on_main([this, answer] {
        if (!close_pending_ || !answer.is_string()) return;
        const auto& text = answer.get_ref<const std::string&>();
        if (text == "close") {
            finish_close();
        } else if (text == "asking") {
            // The user decides; no deadline runs over a question.
            cancel_close_deadline();
        } else if (text == "stay") {
            stay_open();
        }
    });
}

void GtkApp::run_until_exit(const std::function<void()>& after_loop) {
    // An exit asked for before the loop started (a signal during start-up) skips it.
    if (!exit_requested_) gtk_main();
    if (after_loop) after_loop();

    // Let the web processes write what they hold (local storage) before we go.
    if (window_) {
        gtk_widget_destroy(window_);
        window_ = nullptr;
        view_ = nullptr;
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    }
    if (setup_.on_exit) setup_.on_exit();

    std::fflush(stdout);
    std::fflush(stderr);
    if (restart_) {
        os::exec_program(program_path_, setup_.args);
        std::fprintf(stderr, "restart failed: cannot start %s: %s\n", program_path_.c_str(), std::strerror(errno));
        std::fflush(stderr);
        _exit(1);
    }
    _exit(exit_code_);
}

}  // namespace oradel::host::gtk
