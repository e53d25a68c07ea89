#pragma once
// Routes one page call: "plugin:" keys through the access policy to the plug-in
// registry, every other key to the application's own commands.

#include <cstddef>
#include <deque>
#include <functional>

#include "host/access_policy.h"
#include "host/invocation.h"
#include "host/plugin_registry.h"

namespace oradel::host {

class App;

class Router {
public:
    using AppCommands = std::function<bool(App& app, Invocation& inv)>;

    // A plug-in call whose argument text is at least this long (the save of a
    // long document) is parsed on the runtime, not on the main thread.
    static constexpr std::size_t kParseOnRuntimeFrom = 64 * 1024;

    // access may be null: every plug-in call is then refused.
    Router(const AccessPolicy* access, const PluginRegistry& plugins, AppCommands app_commands)
        : access_(access), plugins_(plugins), app_commands_(std::move(app_commands)) {}

    // On the main thread. Answers inv.reply, at once or later (plug-ins and
    // task commands answer from elsewhere). Calls run in the order they came,
    // also behind one whose arguments are being parsed on the runtime.
    void route(App& app, Invocation inv);

private:
    void dispatch(App& app, Invocation inv);
    void run_plugin(App& app, const PluginHandler& handler, Invocation inv);
    void run_parsed(App& app, const PluginHandler& handler, Invocation inv, bool parsed);

    const AccessPolicy* access_;
    const PluginRegistry& plugins_;
    AppCommands app_commands_;
    // While a call's arguments are parsed on the runtime, the calls after it.
    bool parsing_ = false;
    std::deque<Invocation> waiting_;
};

}  // namespace oradel::host
