// Reading, writing, testing and removing files for the page. Arguments are
// checked on the main thread; the file work runs on the runtime.

#include "host/plugins/fs_plugin.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "host/app.h"
#include "os/file_access.h"
#include "host/plugins/fs_scope.h"
#include "host/plugins/plugin_args.h"
#include "host/plugins/plugin_parts.h"
#include "host/plugins/replace_file.h"

namespace oradel::host {

namespace fs = std::filesystem;

namespace {

using Work = std::function<Result<nlohmann::json>()>;

// Runs work on the runtime's pool and answers from there, so work must hold copies of what it
// needs and not refer to the call or the stack of the handler.
void run_on_runtime(App& app, const std::shared_ptr<Reply>& reply, Work work) {
    boost::asio::post(app.runtime(), [reply, work = std::move(work)] {
        auto result = work();
        if (result)
            reply->resolve(result.value());
        else
            reply->reject(result.error());
    });
}

Result<unsigned> mode_option(const nlohmann::json& options, unsigned fallback) {
    const auto* mode = arg(options, "mode");
    if (!mode) return fallback;
    // JSON has no octal, so 0644 arrives as 420. The limit, 4095, covers the nine permission bits
    // and the three special ones above them; checking it first also keeps the narrowing to
    // unsigned exact.
    if (!is_count(*mode) || mode->get<std::uint64_t>() > 07777)
        return fail("invalid type for key mode: expected permission bits");
    return mode->get<unsigned>();
}

Result<os::WriteOptions> write_options(const nlohmann::json& args) {
    const auto& options = options_of(args);
    os::WriteOptions out;
    auto append = optional_bool(options, "append", false);
    auto create = optional_bool(options, "create", true);
    auto create_new = optional_bool(options, "createNew", false);
    // out.mode still holds the default of WriteOptions here, so an absent key keeps it.
    auto mode = mode_option(options, out.mode);
    if (!append) return fail(append.error());
    if (!create) return fail(create.error());
    if (!create_new) return fail(create_new.error());
    if (!mode) return fail(mode.error());
    out.append = append.value();
    out.create = create.value();
    out.create_new = create_new.value();
    out.mode = mode.value();
    return out;
}

// Holds the configured scope rules and turns a call's argument into an admitted path. The handlers
// share one instance, which isn't changed after construction, as its one method is const.
class FsPlugin {
public:
    explicit FsPlugin(config::ScopeRules scope) : scope_(std::move(scope)) {}

    // The path of a call, admitted by the scope; rejects the call otherwise.
    std::optional<fs::path> checked_path(App& app, const Invocation& inv) const {
        auto path = path_from_argument(inv.args);
        if (!path) {
            // The call is answered here, so a handler that gets nullopt must return without
            // answering.
            inv.reply->reject(path.error());
            return std::nullopt;
        }
        // Built for each call, because the scope variables need the app's data folder and no App
        // is at hand at registration.
        FileScope scope(scope_.allowed, scope_.denied, platform_scope_variables(app.local_data_dir()));
        if (!scope.admits(path.value())) {
            inv.reply->reject("forbidden path: " + path.value().string());
            return std::nullopt;
        }
        return path.value();
    }

private:
    config::ScopeRules scope_;
};

// Gives file operations without a value the result type that Work needs; the page sees null for
// success.
Result<nlohmann::json> as_null(Result<void> result) {
    if (!result) return fail(result.error());
    return nlohmann::json(nullptr);
}

}  // namespace

// Each handler follows the same order: admit the path, check any options, then post the file work
// with everything it needs captured by value. The plug-in object is shared by the handlers and
// lives as long as one of them does.
void register_fs_plugin(PluginRegistry& registry, config::ScopeRules scope) {
    auto plugin = std::make_shared<FsPlugin>(std::move(scope));

    registry.add("plugin:fs|read_text_file", [plugin](App& app, Invocation inv) {
        auto path = plugin->checked_path(app, inv);
        if (!path) return;
        run_on_runtime(app, inv.reply, [path = *path]() -> Result<nlohmann::json> {
            auto text = os::read_text_file(path);
            if (!text) return fail(text.error());
            return nlohmann::json(std::move(text).value());
        });
    });

    // Makes the handler for both write commands; text_call picks where the bytes come from and
    // which function stores them.
    auto write = [plugin](bool text_call) {
        return [plugin, text_call](App& app, Invocation inv) {
            auto path = plugin->checked_path(app, inv);
            if (!path) return;
            auto options = write_options(inv.args);
            if (!options) return inv.reply->reject(options.error());
            // The binary payload is the default source; a text call uses it only when it has no
            // "data" argument.
            std::string bytes(inv.bytes.begin(), inv.bytes.end());
            if (text_call) {
                if (const auto* data = arg(inv.args, "data")) {
                    if (!data->is_string()) return inv.reply->reject("invalid type for key data: expected a string");
                    bytes = data->get<std::string>();
                }
            }
            run_on_runtime(app, inv.reply,
                           [path = *path, bytes = std::move(bytes), options = options.value(), text_call] {
                               return as_null(text_call ? replace_text_file(path, bytes, options)
                                                        : os::write_file(path, bytes, options));
                           });
        };
    };
    registry.add("plugin:fs|write_text_file", write(true));
    registry.add("plugin:fs|write_file", write(false));

    // A path outside the scope is rejected and not answered with false, so true or false speaks
    // only of admitted paths.
    registry.add("plugin:fs|exists", [plugin](App& app, Invocation inv) {
        auto path = plugin->checked_path(app, inv);
        if (!path) return;
        run_on_runtime(app, inv.reply,
                       [path = *path]() -> Result<nlohmann::json> { return nlohmann::json(os::path_exists(path)); });
    });

    registry.add("plugin:fs|mkdir", [plugin](App& app, Invocation inv) {
        auto path = plugin->checked_path(app, inv);
        if (!path) return;
        const auto& options = options_of(inv.args);
        auto recursive = optional_bool(options, "recursive", false);
        if (!recursive) return inv.reply->reject(recursive.error());
        auto mode = mode_option(options, 0777);
        if (!mode) return inv.reply->reject(mode.error());
        os::MkdirOptions mkdir{recursive.value(), mode.value()};
        run_on_runtime(app, inv.reply, [path = *path, mkdir] { return as_null(os::make_directory(path, mkdir)); });
    });

    registry.add("plugin:fs|remove", [plugin](App& app, Invocation inv) {
        auto path = plugin->checked_path(app, inv);
        if (!path) return;
        auto recursive = optional_bool(options_of(inv.args), "recursive", false);
        if (!recursive) return inv.reply->reject(recursive.error());
        // relative_path is empty for "/" and for an empty path, but "home" for "/home". The test
        // applies with or without recursive and comes before any work is posted.
        if (path->relative_path().empty()) return inv.reply->reject("refusing to remove the root folder");
        run_on_runtime(app, inv.reply, [path = *path, recursive = recursive.value()] {
            return as_null(os::remove_path(path, recursive));
        });
    });
}

}  // namespace oradel::host
