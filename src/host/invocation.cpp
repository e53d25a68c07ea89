#include "host/invocation.h"

namespace oradel::host {

std::string encode_json(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string encode_json(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void Reply::resolve(const nlohmann::json& value) { resolve_json(encode_json(value)); }
void Reply::resolve(const nlohmann::ordered_json& value) { resolve_json(encode_json(value)); }

}  // namespace oradel::host
