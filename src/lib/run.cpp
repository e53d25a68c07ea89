/*
 * Brings the application up in a fixed order: exit signals, the agent endpoint, the shell's setup
 * with its states and callbacks, the constant context, and last the shell itself. The states live
 * in one registry that the dispatcher and the exit callback share. A failed endpoint only disables
 * the agent integration, whereas a thread that cannot be created aborts the process and a failed
 * context exits with 101.
 */
#include "lib/run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "host/app.h"
#include "host/gtk/native_ui.h"
#include "os/exit_signals.h"
#include "os/restart.h"
#include "host/shell.h"
#include "host/state_registry.h"
#include "host/plugins/plugins.h"
#include "ide/ide.h"
#include "lib/context.h"
#include "lib/dispatcher.h"
#include "lib/initial_file.h"
#include "lib/thread_with_stack.h"
#include "lib/workspace/document_writes.h"
#include "pty/pty.h"
#include "pty/pty_state.h"
#include "host/asset_table.h"

namespace oradel {

namespace fs = std::filesystem;

namespace {

// 2u << 20 is 2 * 1048576 bytes, or 2 MiB. The context's 8 MiB below is also spelled out in run's
// error text, so the two must change together.
constexpr std::size_t kEndpointStack = 2u << 20;
constexpr std::size_t kContextStack = 8u << 20;

[[noreturn]] void fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
}

// Waits for the agent endpoint; a failed start gives the disabled handle.
ide::IdeHandle start_agent_endpoint() {
    // A promise can only be moved, so the lambda holds it through a shared_ptr and stays copyable.
    auto start = std::make_shared<std::promise<std::optional<ide::IdeHandle>>>();
    auto answer = start->get_future();
    bool started = run_thread_with_stack(kEndpointStack, false, [start] { ide::ide_server_thread(std::move(*start)); });
    if (!started) fatal("failed to spawn the agent endpoint thread");

    std::optional<ide::IdeHandle> handle;
    try {
        // Blocks until the endpoint answers. A promise destroyed without a value makes get throw
        // instead of waiting forever, and handle then stays empty, just as when the endpoint
        // answers nullopt.
        handle = answer.get();
    } catch (const std::future_error&) {
        // The thread ended without answering.
    }
    if (handle) {
        std::fprintf(stderr, "Claude IDE server listening on ws://127.0.0.1:%u (lock: %s)\n",
                     static_cast<unsigned>(handle->port), handle->lock_path.c_str());
        return std::move(*handle);
    }
    std::fprintf(stderr, "WARNING: IDE server failed to start, Claude integration disabled\n");
    return ide::disabled_handle();
}

fs::path current_folder() {
    std::error_code ec;
    auto cwd = fs::current_path(ec);
    // If the working folder cannot be read, for instance because it was removed, relative
    // arguments are resolved against the root.
    return ec ? fs::path("/") : cwd;
}

}  // namespace

void run(int argc, char** argv) {
    // From here on SIGINT/SIGTERM wait for the event loop's clean exit, even
    // while the endpoint is still starting.
    os::exit_signal_fd();

    auto ide_handle = std::make_shared<ide::IdeHandle>(start_agent_endpoint());
    // Copied so that the exit and build-failure callbacks can each own the path. A disabled
    // handle's path takes the same route.
    const fs::path lock_path = ide_handle->lock_path;

    std::vector<std::string> args(argv, argv + argc);
    auto initial = std::make_shared<InitialFile>();
    initial->path = initial_file_from_args(args, current_folder());

    host::ShellSetup setup;
    setup.args = args;
    for (const auto& arg : args) {
        if (arg == "--automation") setup.automation = true;
    }
    host::register_plugins(setup.plugins, host::default_plugin_options(os::resolve_program_path(argv[0])),
                           host::gtk_native_ui());

    auto states = std::make_shared<host::StateRegistry>();
    states->manage(pty::new_pty_state());
    states->manage(ide_handle);
    states->manage(initial);
    states->manage(std::make_shared<workspace::DocumentWrites>());
    // The dispatcher keeps only a reference to the registry, so the command callback below
    // captures states as well to keep it alive.
    auto dispatcher = std::make_shared<Dispatcher>(*states);
    setup.app_commands = [states, dispatcher](host::App& app, host::Invocation& inv) {
        return dispatcher->invoke(app, inv);
    };

    setup.on_second_start = [](host::App& app, std::vector<std::string> second_args, std::string cwd) {
        // A relative path names a file in the second start's folder, not ours.
        if (auto path = initial_file_from_args(second_args, cwd.empty() ? current_folder() : fs::path(cwd))) {
            // Sent as an event and not stored in InitialFile, which serves only this process's own
            // command line.
            app.emit("open-file", *path);
        }
        // Runs without a file too: a plain second start just brings the window forward.
        app.restore_and_focus_main();
    };
    setup.on_exit = [lock_path, states] {
        ide::remove_lock_file(lock_path);
        // The terminal's programs end with the window, also before a restart's exec.
        pty::pty_end_before_exit(states->get<pty::PtyState>());
    };
    setup.on_build_failure = [lock_path] { ide::remove_lock_file(lock_path); };

    std::optional<ApplicationContext> context;
    std::string context_error;
    // The lambda fills locals by reference and they are read right after, so this call must not
    // return before the thread has ended.
    bool joined = run_thread_with_stack(kContextStack, true, [&] {
        // An exception leaving the thread's function would end the process, so its text is carried
        // out in context_error.
        try {
            context.emplace(build_context(host::embedded_assets()));
        } catch (const std::exception& e) { context_error = e.what(); }
    });
    if (!joined) fatal("unable to create thread with 8MiB stack");
    if (!context) {
        std::fprintf(stderr, "the built-in context failed during creation: %s\n", context_error.c_str());
        std::exit(101);
    }

    setup.config = context->config;
    setup.assets = context->assets;
    // A raw pointer into the context. It stays valid when the context is moved below, because
    // moving a unique_ptr does not move the object it owns.
    setup.access = context->access.get();
    // Kept alive for the life of the process: the shell reads it while it runs.
    static std::optional<ApplicationContext> kept;
    kept = std::move(context);
    host::run_shell(std::move(setup));
}

}  // namespace oradel
