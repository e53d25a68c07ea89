#pragma once
// Compact JSON text as the endpoint sends it: no white space, keys in ascending
// order, invalid UTF-8 replaced rather than thrown on.

#include <string>

#include <nlohmann/json.hpp>

namespace oradel::ide {

inline std::string compact_json(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace oradel::ide
