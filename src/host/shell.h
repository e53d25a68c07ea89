#pragma once
// The window shell: one main window hosting the webview with the embedded page,
// the command bridge, events, the access policy and the plug-ins.

#include <functional>
#include <string>
#include <vector>

#include "host/access_policy.h"
#include "host/invocation.h"
#include "host/plugin_registry.h"

namespace oradel::config {
struct BuiltInConfig;
}

namespace oradel::host {

class App;
class AssetTable;

struct ShellSetup {
    const config::BuiltInConfig* config = nullptr;
    const AssetTable* assets = nullptr;
    const AccessPolicy* access = nullptr;  // consulted for every "plugin:" key
    PluginRegistry plugins;

    // The application's own commands. Returns false when the name is unknown;
    // the shell then rejects the call with "Command {} not found". The
    // arguments come unparsed (parse_args), so each can be read where it runs.
    std::function<bool(App& app, Invocation& inv)> app_commands;

    // Called in the running instance when the program is started again, with
    // the second start's full argument list (program path first) and its folder.
    std::function<void(App& app, std::vector<std::string> args, std::string cwd)> on_second_start;

    // The exit handler: runs once when the event loop has ended (also after
    // SIGINT/SIGTERM), before the process ends or restarts.
    std::function<void()> on_exit;

    // Called when the application cannot be built (no display, the window or
    // webview cannot be created), before the shell ends with a fatal error.
    std::function<void()> on_build_failure;

    // Process arguments, program path first (for the hand-over and restart).
    std::vector<std::string> args;

    // Lets WebKitGTK's WebDriver drive the window (--automation).
    bool automation = false;
};

// Builds the application and runs the event loop; never returns. A second
// start hands its arguments to the running instance and exits 0 before any
// window opens.
[[noreturn]] void run_shell(ShellSetup setup);

}  // namespace oradel::host
