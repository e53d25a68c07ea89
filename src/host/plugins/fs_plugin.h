#pragma once
// The file plug-in with a given file scope (the main window's by default).

#include "config/permission_access.h"
#include "host/plugin_registry.h"

namespace oradel::host {

void register_fs_plugin(PluginRegistry& registry, config::ScopeRules scope);

}  // namespace oradel::host
