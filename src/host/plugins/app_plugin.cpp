// The application's name and version as the package information has them.

#include "config/builtin_config.h"
#include "host/app.h"
#include "host/plugins/plugin_parts.h"

namespace oradel::host {

void register_app_plugin(PluginRegistry& registry) {
    registry.add("plugin:app|version", [](App&, Invocation inv) {
        inv.reply->resolve(nlohmann::json(std::string(config::builtin_config().version)));
    });
    registry.add("plugin:app|name", [](App&, Invocation inv) {
        inv.reply->resolve(nlohmann::json(std::string(config::builtin_config().product_name)));
    });
}

}  // namespace oradel::host
