/*
 * Builds the updater's options from the built-in configuration and registers the plug-ins on one
 * registry. The clipboard and dialog plug-ins share the same NativeUi, and the file plug-in gets
 * its scope from the main window's access settings.
 */
#include "host/plugins/plugins.h"

#include <cstdlib>

#include "config/builtin_config.h"
#include "config/permission_access.h"
#include "host/plugins/fs_plugin.h"
#include "host/plugins/plugin_parts.h"

namespace oradel::host {

PluginOptions default_plugin_options(std::filesystem::path program_path) {
    const auto& updater = config::builtin_config().updater;
    PluginOptions options{std::move(program_path), std::string(updater.endpoint), std::string(updater.pubkey)};
#ifdef ORADEL_TEST_BUILD
    // An unset or empty variable keeps the built-in value. The two are tested separately, so the
    // endpoint can change while the key stays.
    if (const char* endpoint = std::getenv("ORADEL_UPDATER_ENDPOINT"); endpoint && *endpoint)
        options.updater_endpoint = endpoint;
    if (const char* pubkey = std::getenv("ORADEL_UPDATER_PUBKEY"); pubkey && *pubkey) options.updater_pubkey = pubkey;
#endif
    return options;
}

void register_plugins(PluginRegistry& registry, const PluginOptions& options, std::shared_ptr<NativeUi> ui) {
    register_updater_plugin(registry, options);
    register_process_plugin(registry);
    register_clipboard_plugin(registry, ui);
    register_dialog_plugin(registry, ui);
    const auto& scopes = config::main_window_access().group_scopes;
    // Without an "fs" group the file plug-in is still registered, with empty ScopeRules.
    auto fs_scope = scopes.find("fs");
    register_fs_plugin(registry, fs_scope == scopes.end() ? config::ScopeRules{} : fs_scope->second);
    register_app_plugin(registry);
    register_window_plugin(registry);
}

}  // namespace oradel::host
