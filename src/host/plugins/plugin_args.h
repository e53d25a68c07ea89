#pragma once
// Reading the page's argument objects: absent and null mean "not given".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace oradel::host {

inline const nlohmann::json* arg(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// The "options" object of a call, or an empty object.
inline const nlohmann::json& options_of(const nlohmann::json& args) {
    static const nlohmann::json empty = nlohmann::json::object();
    const auto* options = arg(args, "options");
    return options && options->is_object() ? *options : empty;
}

inline Result<std::string> required_string(const nlohmann::json& object, std::string_view key) {
    const auto* value = arg(object, key);
    if (!value) return fail("missing required key " + std::string(key));
    if (!value->is_string()) return fail("invalid type for key " + std::string(key) + ": expected a string");
    return value->get<std::string>();
}

inline std::string optional_string(const nlohmann::json& object, std::string_view key) {
    const auto* value = arg(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

inline Result<bool> optional_bool(const nlohmann::json& object, std::string_view key, bool fallback) {
    const auto* value = arg(object, key);
    if (!value) return fallback;
    if (!value->is_boolean()) return fail("invalid type for key " + std::string(key) + ": expected a boolean");
    return value->get<bool>();
}

// A whole number of at least zero, as JSON numbers from script arrive.
inline bool is_count(const nlohmann::json& value) {
    return value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

}  // namespace oradel::host
