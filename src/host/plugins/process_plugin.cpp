// Exit and restart: the window shell ends its loop, runs the exit handler and
// then ends the process or execs the program path recorded at start-up. A
// restart first goes through the page's close hand-shake.

#include <limits>

#include "host/app.h"
#include "host/plugins/plugin_args.h"
#include "host/plugins/plugin_parts.h"

namespace oradel::host {

void register_process_plugin(PluginRegistry& registry) {
    registry.add("plugin:process|exit", [](App& app, Invocation inv) {
        int code = 0;
        if (const auto* value = arg(inv.args, "code")) {
            if (!value->is_number_integer() || value->get<long long>() < std::numeric_limits<int>::min() ||
                value->get<long long>() > std::numeric_limits<int>::max())
                return inv.reply->reject("invalid type for key code: expected a 32-bit integer");
            code = value->get<int>();
        }
        inv.reply->resolve_null();
        app.request_exit(code);
    });
    // Answers true when the program goes on to restart, false when the page's
    // close question kept it (the user chose to stay).
    registry.add("plugin:process|restart", [](App& app, Invocation inv) {
        app.request_restart(
            [reply = inv.reply](bool restarting) { reply->resolve_json(restarting ? "true" : "false"); });
    });
}

}  // namespace oradel::host
