/*
 * Answers the page's listen, unlisten and emit calls. Arguments are checked first, and a failed
 * check rejects the reply and stops there, so neither the queue nor the emit handler sees a
 * malformed call. Listen and unlisten share one argument reader and work on the queue passed in;
 * emit hands its event to a callback instead.
 */
#include "host/event_plugin.h"

#include <cstdint>
#include <string>

namespace oradel::host {

namespace {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

// Reads the event name and a handler number, or answers the call with the failure.
bool read_args(const Invocation& inv, std::string_view command, std::string_view id_key, std::string& event,
               std::uint64_t& id) {
    // The checks run in a fixed order, event before number, and the first failure is the one
    // reported. On false the reply has already been used, so the caller must just return.
    const auto& args = inv.args;
    auto ev = args.is_object() ? args.find("event") : args.end();
    if (!args.is_object() || ev == args.end()) {
        inv.reply->reject(
            invalid_args("event", command, "command " + std::string(command) + " missing required key event"));
        return false;
    }
    if (!ev->is_string() || !valid_event_name(ev->get_ref<const std::string&>())) {
        inv.reply->reject(invalid_args("event", command,
                                       "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
        return false;
    }
    auto idv = args.find(id_key);
    // A null number counts as missing, not as a wrong type.
    if (idv == args.end() || idv->is_null()) {
        inv.reply->reject(invalid_args(
            id_key, command, "command " + std::string(command) + " missing required key " + std::string(id_key)));
        return false;
    }
    // A JSON integer may be stored signed or unsigned. Only signed ones are tested for being
    // negative, so unsigned values beyond the int64 range are accepted; 3.0 is a float and is
    // refused.
    if (!idv->is_number_integer() || (!idv->is_number_unsigned() && idv->get<std::int64_t>() < 0)) {
        inv.reply->reject(invalid_args(id_key, command, "expected a non-negative whole number"));
        return false;
    }
    event = ev->get<std::string>();
    id = idv->get<std::uint64_t>();
    return true;
}

}  // namespace

bool valid_event_name(std::string_view name) {
    // The loop below would accept an empty name, so it is refused here.
    if (name.empty()) return false;
    for (unsigned char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '/' || c == ':' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// The handlers hold a reference to queue, so it must outlive their registration.
void register_event_plugin(PluginRegistry& registry, EventQueue& queue) {
    registry.add("plugin:event|listen", [&queue](App&, Invocation inv) {
        std::string event;
        std::uint64_t id = 0;
        if (!read_args(inv, "listen", "handler", event, id)) return;
        queue.listen(event, id);
        // The answer is the handler number the page sent; unlisten reads its number under eventId
        // instead.
        inv.reply->resolve(nlohmann::json(id));
    });
    registry.add("plugin:event|unlisten", [&queue](App&, Invocation inv) {
        std::string event;
        std::uint64_t id = 0;
        if (!read_args(inv, "unlisten", "eventId", event, id)) return;
        queue.unlisten(event, id);
        inv.reply->resolve_null();
    });
}

void register_event_emit(PluginRegistry& registry, EmitHandler on_emit) {
    // The callback is moved into the handler and lives as long as it does.
    registry.add("plugin:event|emit", [on_emit = std::move(on_emit)](App&, Invocation inv) {
        const auto& args = inv.args;
        auto ev = args.is_object() ? args.find("event") : args.end();
        if (!args.is_object() || ev == args.end())
            return inv.reply->reject(invalid_args("event", "emit", "command emit missing required key event"));
        if (!ev->is_string() || !valid_event_name(ev->get_ref<const std::string&>()))
            return inv.reply->reject(invalid_args(
                "event", "emit", "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
        auto payload = args.find("payload");
        // An absent payload is passed on as JSON null, so the callback cannot tell it from an
        // explicit null. The callback runs before the reply, so the page's call resolves only
        // after it returns.
        on_emit(ev->get<std::string>(), payload == args.end() ? nlohmann::json(nullptr) : *payload);
        inv.reply->resolve_null();
    });
}

}  // namespace oradel::host
