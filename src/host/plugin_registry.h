#pragma once
// The window shell's plug-in commands, addressed by keys "plugin:<name>|<command>".

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "host/invocation.h"

namespace oradel::host {

class App;

// A handler must answer inv.reply, at once or later from any thread. Handlers are
// called on the main thread; slow work belongs on app.runtime().
using PluginHandler = std::function<void(App& app, Invocation inv)>;

class PluginRegistry {
public:
    void add(std::string key, PluginHandler handler) { handlers_[std::move(key)] = std::move(handler); }

    const PluginHandler* find(std::string_view key) const {
        auto it = handlers_.find(key);
        return it == handlers_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, PluginHandler, std::less<>> handlers_;
};

}  // namespace oradel::host
