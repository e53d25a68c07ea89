#include "host/router.h"

namespace oradel::host {

void Router::route(App& app, Invocation inv) const {
    if (inv.command.starts_with("plugin:")) {
        if (!access_ || !access_->allows(inv.command)) {
            inv.reply->reject("Command " + inv.command + " not allowed by ACL");
            return;
        }
        const PluginHandler* handler = plugins_.find(inv.command);
        if (!handler) {
            inv.reply->reject("Command " + inv.command + " not found");
            return;
        }
        if (!parse_args(inv)) {
            inv.reply->reject(invalid_args_text(inv.command));
            return;
        }
        (*handler)(app, std::move(inv));
        return;
    }
    // The application's commands parse their arguments where they run.
    auto reply = inv.reply;
    const std::string command = inv.command;
    if (!app_commands_ || !app_commands_(app, inv)) reply->reject("Command " + command + " not found");
}

}  // namespace oradel::host
