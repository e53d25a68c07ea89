#pragma once
// The events plug-in: the page's listen and unlisten ("plugin:event|listen",
// "plugin:event|unlisten"), which decide what reaches the page at all.
//
//   listen   {"event": string, "handler": number}   -> the handler number
//   unlisten {"event": string, "eventId": number}   -> null

#include <string_view>

#include "host/event_queue.h"
#include "host/plugin_registry.h"

namespace oradel::host {

void register_event_plugin(PluginRegistry& registry, EventQueue& queue);

// Letters, digits, "-", "/", ":" and "_", at least one.
bool valid_event_name(std::string_view name);

}  // namespace oradel::host
