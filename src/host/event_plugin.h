#pragma once
// The events plug-in: the page's listen and unlisten ("plugin:event|listen",
// "plugin:event|unlisten"), which decide what reaches the page at all.
//
//   listen   {"event": string, "handler": number}   -> the handler number
//   unlisten {"event": string, "eventId": number}   -> null

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/event_queue.h"
#include "host/plugin_registry.h"

namespace oradel::host {

void register_event_plugin(PluginRegistry& registry, EventQueue& queue);

// The page's emit ("plugin:event|emit" {"event": string, "payload": any}):
// the event goes to every listener, the page's through on_emit's caller.
using EmitHandler = std::function<void(const std::string& event, const nlohmann::json& payload)>;
void register_event_emit(PluginRegistry& registry, EmitHandler on_emit);

// Letters, digits, "-", "/", ":" and "_", at least one.
bool valid_event_name(std::string_view name);

}  // namespace oradel::host
