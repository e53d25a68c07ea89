// The shell's entry: hand-over to a running instance, or become it and run the window.

#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "config/builtin_config.h"
#include "os/exit_signals.h"
#include "host/gtk/gtk_app.h"
#include "os/restart.h"
#include "host/shell.h"
#include "os/single_instance.h"

namespace oradel::host {

namespace {

std::string current_folder() {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    return ec ? std::string() : cwd.string();
}

}  // namespace

void run_shell(ShellSetup setup) {
    // First, so that SIGINT/SIGTERM from here on end through the exit handler.
    const int exit_signals = os::exit_signal_fd();
    const std::string program_path = os::resolve_program_path(setup.args.empty() ? std::string() : setup.args.front());
    const auto socket = os::single_instance_socket_path(setup.config->identifier);

    // A second start hands its arguments over and ends before any window opens.
    auto handed = os::hand_over_to_running(socket, os::HandOver{setup.args, current_folder()});
    if (handed && handed.value() == os::HandOverOutcome::handed_over) {
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(0);
    }
    if (!handed) std::fprintf(stderr, "single-instance hand-over unavailable: %s\n", handed.error().c_str());

    if (!gtk_init_check(nullptr, nullptr)) {
        if (setup.on_build_failure) setup.on_build_failure();
        std::fprintf(stderr, "error while building the application: cannot open the display\n");
        std::abort();
    }
    auto* app = new gtk::GtkApp(std::move(setup), program_path);

    auto server = os::HandOverServer::listen(socket, [app](os::HandOver hand_over) {
        app->run_on_main([app, hand_over = std::move(hand_over)]() mutable {
            if (app->setup().on_second_start)
                app->setup().on_second_start(*app, std::move(hand_over.args), std::move(hand_over.cwd));
        });
    });
    if (!server) std::fprintf(stderr, "single-instance hand-over unavailable: %s\n", server.error().c_str());
    // Kept until the process ends; the socket file goes when the loop has ended.
    static std::unique_ptr<os::HandOverServer> listening;
    if (server) listening = std::move(server.value());

    g_unix_fd_add(
        exit_signals, G_IO_IN,
        [](gint fd, GIOCondition, gpointer data) -> gboolean {
            os::drain_exit_signals(fd);
            static_cast<gtk::GtkApp*>(data)->request_exit(0);
            return G_SOURCE_CONTINUE;
        },
        app);

    app->open_main_window();
    app->run_until_exit([] { listening.reset(); });
}

}  // namespace oradel::host
