// A small program around the real window shell, for testing the window, the
// bridge and the hand-over without the whole editor. Commands:
//   echo {any}            -> the argument object
//   echo_bytes {}         -> {"size": n, "head": [first bytes]} of the binary payload
//   emit {event, payload, count?} -> null, after emitting the event count times from a worker thread
//   take_initial_file {}  -> the markdown file named on the command line once, then null
// It prints the agent endpoint's start line and keeps a lock file like the editor,
// so the same window test runs against it.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "config/builtin_config.h"
#include "host/app.h"
#include "host/asset_table.h"
#include "host/shell.h"
#include "lib/initial_file.h"
#ifdef ORADEL_HARNESS_PLUGINS
#include "host/gtk/native_ui.h"
#include "host/plugins/plugins.h"
#endif

namespace fs = std::filesystem;
using namespace oradel;

namespace {

class AllowAll final : public host::AccessPolicy {
public:
    bool allows(std::string_view) const override { return true; }
};

fs::path cwd() {
    std::error_code ec;
    auto p = fs::current_path(ec);
    return ec ? fs::path("/") : p;
}

}  // namespace

int main(int argc, char** argv) {
    host::ShellSetup setup;
    setup.args.assign(argv, argv + argc);
    for (const auto& a : setup.args)
        if (a == "--automation") setup.automation = true;
    setup.config = &config::builtin_config();
    setup.assets = &host::embedded_assets();
#ifdef ORADEL_HARNESS_PLUGINS
    static std::unique_ptr<host::AccessPolicy> policy = host::main_window_access_policy();
    host::register_plugins(setup.plugins, host::default_plugin_options(argv[0]), host::gtk_native_ui());
#else
    static std::unique_ptr<host::AccessPolicy> policy = std::make_unique<AllowAll>();
#endif
    setup.access = policy.get();

    const char* home = std::getenv("HOME");
    const fs::path lock =
        fs::path(home ? home : "/tmp") / ".claude" / "ide" / ("harness-" + std::to_string(::getpid()) + ".lock");
    std::error_code ec;
    fs::create_directories(lock.parent_path(), ec);
    std::ofstream(lock) << "{}";
    std::fprintf(stderr, "Claude IDE server listening on ws://127.0.0.1:0 (lock: %s)\n", lock.c_str());

    auto initial = std::make_shared<InitialFile>();
    initial->path = initial_file_from_args(setup.args, cwd());

    setup.app_commands = [initial](host::App& app, host::Invocation& inv) {
        if (!host::parse_args(inv)) {
            inv.reply->reject(host::invalid_args_text(inv.command));
            return true;
        }
        if (inv.command == "echo") {
            inv.reply->resolve(inv.args);
        } else if (inv.command == "echo_bytes") {
            nlohmann::json head = nlohmann::json::array();
            for (std::size_t i = 0; i < inv.bytes.size() && i < 8; ++i) head.push_back(inv.bytes[i]);
            inv.reply->resolve(nlohmann::json{{"size", inv.bytes.size()}, {"head", head}});
        } else if (inv.command == "emit") {
            const std::string event = inv.args.value("event", "");
            const nlohmann::json payload = inv.args.value("payload", nlohmann::json());
            const int count = inv.args.value("count", 1);
            // "each": these payloads as they are, in order, count times over.
            const nlohmann::json each = inv.args.value("each", nlohmann::json());
            boost::asio::post(app.runtime(), [&app, event, payload, each, count, reply = inv.reply] {
                for (int i = 0; i < count; ++i) {
                    if (each.is_array())
                        for (const auto& p : each) app.emit(event, p);
                    else
                        app.emit(event, count == 1 ? payload : nlohmann::json{payload, i});
                }
                reply->resolve_null();
            });
        } else if (inv.command == "take_initial_file") {
            auto path = take_initial_file(*initial);
            inv.reply->resolve(path ? nlohmann::json(*path) : nlohmann::json());
        } else {
            return false;
        }
        return true;
    };
    setup.on_second_start = [](host::App& app, std::vector<std::string> args, std::string folder) {
        if (auto path = initial_file_from_args(args, folder.empty() ? cwd() : fs::path(folder)))
            app.emit("open-file", *path);
        app.restore_and_focus_main();
    };
    setup.on_exit = [lock] {
        std::error_code ignored;
        fs::remove(lock, ignored);
    };
    host::run_shell(std::move(setup));
}
