/*
 * Gives the plug-ins registration functions that share one registry, so a plug-in can stay in its
 * own source file. The clipboard and dialog functions also take a shared NativeUi, and the updater
 * takes the options.
 */
#pragma once
// Registration of each plug-in; plugins.cpp calls them in order.

#include <memory>

#include "host/plugin_registry.h"
#include "host/plugins/native_ui.h"
#include "host/plugins/plugins.h"

namespace oradel::host {

void register_updater_plugin(PluginRegistry& registry, const PluginOptions& options);
void register_process_plugin(PluginRegistry& registry);
void register_clipboard_plugin(PluginRegistry& registry, std::shared_ptr<NativeUi> ui);
void register_dialog_plugin(PluginRegistry& registry, std::shared_ptr<NativeUi> ui);
void register_fs_plugin(PluginRegistry& registry);
void register_app_plugin(PluginRegistry& registry);
void register_window_plugin(PluginRegistry& registry);

}  // namespace oradel::host
