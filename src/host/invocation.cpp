#include "host/invocation.h"

namespace oradel::host {

std::string encode_json(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string encode_json(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool parse_args(Invocation& inv) {
    if (inv.args_json.empty()) return true;
    auto args = nlohmann::json::parse(inv.args_json, nullptr, false);
    if (args.is_discarded()) return false;
    inv.args = std::move(args);
    inv.args_json.clear();
    inv.args_json.shrink_to_fit();
    return true;
}

std::string invalid_args_text(const std::string& command) { return "invalid arguments for command " + command; }

void Reply::resolve(const nlohmann::json& value) { resolve_json(encode_json(value)); }
void Reply::resolve(const nlohmann::ordered_json& value) { resolve_json(encode_json(value)); }

}  // namespace oradel::host
