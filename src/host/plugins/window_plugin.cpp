// The title bar's drag region asks for this on a double press.

#include "host/app.h"
#include "host/plugins/plugin_parts.h"

namespace oradel::host {

void register_window_plugin(PluginRegistry& registry) {
    registry.add("plugin:window|internal_toggle_maximize", [](App& app, Invocation inv) {
        app.toggle_maximize_main();
        inv.reply->resolve_null();
    });
}

}  // namespace oradel::host
