/*
 * Parses a call's argument text into JSON and encodes answers as compact JSON text for
 * resolve_json, which each Reply implementation supplies.
 */
#include "host/invocation.h"

namespace oradel::host {

std::string encode_json(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string encode_json(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool parse_args(Invocation& inv) {
    const std::string_view text = inv.args_json.empty() ? inv.args_text : std::string_view(inv.args_json);
    // Without text, args was given directly or is already parsed, so calling again succeeds and
    // changes nothing.
    if (text.empty()) return true;
    auto args = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (args.is_discarded()) return false;
    inv.args = std::move(args);
    inv.args_json.clear();
    inv.args_json.shrink_to_fit();
    // The view goes before its owner is released, so it never points at freed text.
    inv.args_text = {};
    inv.args_owner.reset();
    return true;
}

std::string invalid_args_text(const std::string& command) { return "invalid arguments for command " + command; }

void Reply::resolve(const nlohmann::json& value) { resolve_json(encode_json(value)); }
void Reply::resolve(const nlohmann::ordered_json& value) { resolve_json(encode_json(value)); }

}  // namespace oradel::host
