#pragma once
// Routes one page call: "plugin:" keys through the access policy to the plug-in
// registry, every other key to the application's own commands.

#include <functional>

#include "host/access_policy.h"
#include "host/invocation.h"
#include "host/plugin_registry.h"

namespace oradel::host {

class App;

class Router {
public:
    using AppCommands = std::function<bool(App& app, Invocation& inv)>;

    // access may be null: every plug-in call is then refused.
    Router(const AccessPolicy* access, const PluginRegistry& plugins, AppCommands app_commands)
        : access_(access), plugins_(plugins), app_commands_(std::move(app_commands)) {}

    // Answers inv.reply, at once or later (plug-ins and task commands answer from elsewhere).
    void route(App& app, Invocation inv) const;

private:
    const AccessPolicy* access_;
    const PluginRegistry& plugins_;
    AppCommands app_commands_;
};

}  // namespace oradel::host
