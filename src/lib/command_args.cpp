/*
 * Turns members of a command's JSON object into typed C++ values, or into an error text that names
 * the key, the command and the mismatch. The getters look a key up through find, check the JSON
 * type, then copy or narrow the value; failures are wrapped by invalid. Getters for required
 * values treat an absent key as an error, while the optional ones fold absent and null into an
 * empty optional. The object holds only a view of the command name and a reference to the JSON, so
 * both must outlive it.
 */
#include "lib/command_args.h"

#include <limits>

#include "base/type_wording.h"

namespace oradel {

using nlohmann::json;

namespace {

std::string expected_type(const char* what, const json& value) {
    return base::invalid_type_text(describe_json_value(value), what);
}

// A whole number within [0, max], or the reason it is refused.
Result<std::uint64_t> read_unsigned(const json& value, std::uint64_t max, const char* type_name) {
    // The bound is tested on the full 64-bit value before any narrowing: 70000 read as a u16 is
    // above 65535 and is refused, never wrapped.
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        if (v > max) return fail("invalid value: " + base::integer_wording(v) + ", expected " + type_name);
        return v;
    }
    if (value.is_number_integer()) {  // signed storage of a value that may still be in range
        // The sign is tested before the cast, so -1 is refused instead of turning into a huge
        // unsigned number.
        auto v = value.get<std::int64_t>();
        if (v >= 0 && static_cast<std::uint64_t>(v) <= max) return static_cast<std::uint64_t>(v);
        return fail("invalid value: " + base::integer_wording(v) + ", expected " + type_name);
    }
    // Floats land here even when they are whole: 5.0 is stored as a float, so it is a type
    // mismatch and not the number 5.
    return fail(expected_type(type_name, value));
}

}  // namespace

std::string describe_json_value(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case json::value_t::number_unsigned:
            return base::integer_wording(value.get<std::uint64_t>());
        case json::value_t::number_integer:
            return base::integer_wording(value.get<std::int64_t>());
        case json::value_t::number_float:
            return base::float_wording(value.get<double>());
        case json::value_t::string:
            // dump adds the quotes and escapes. The replace handler swaps invalid UTF-8 for a
            // replacement character; the default handler would throw while the error text is being
            // built.
            return "string " + value.dump(-1, ' ', false, json::error_handler_t::replace);
        case json::value_t::array:
            return "sequence";
        case json::value_t::object:
            return "map";
        default:
            return "value";
    }
}

const json* CommandArgs::find(std::string_view key) const {
    // A value that is not an object has no keys, so required getters report the key as missing and
    // optional ones answer empty.
    if (!args_.is_object()) return nullptr;
    auto it = args_.find(key);
    return it == args_.end() ? nullptr : &*it;
}

Error CommandArgs::invalid(std::string_view key, const std::string& reason) const {
    return fail("invalid args `" + std::string(key) + "` for command `" + std::string(command_) + "`: " + reason);
}

Error CommandArgs::missing(std::string_view key) const {
    // The reason goes inside invalid's frame, so both names appear twice: "invalid args `path` for
    // command `parent_dir`: command parent_dir missing required key path".
    return invalid(key, "command " + std::string(command_) + " missing required key " + std::string(key));
}

Result<std::string> CommandArgs::text(std::string_view key) const {
    const json* v = find(key);
    if (!v) return missing(key);
    // An explicit null counts as present here and is refused as a wrong type; only optional_text
    // accepts it as "no value".
    if (!v->is_string()) return invalid(key, expected_type("a string", *v));
    return v->get<std::string>();
}

Result<std::optional<std::string>> CommandArgs::optional_text(std::string_view key) const {
    const json* v = find(key);
    if (!v || v->is_null()) return std::optional<std::string>{};
    if (!v->is_string()) return invalid(key, expected_type("a string", *v));
    return std::optional<std::string>(v->get<std::string>());
}

Result<std::uint16_t> CommandArgs::u16(std::string_view key) const {
    const json* v = find(key);
    if (!v) return missing(key);
    auto n = read_unsigned(*v, std::numeric_limits<std::uint16_t>::max(), "u16");
    if (!n) return invalid(key, n.error());
    // The cast loses nothing, because read_unsigned has already held the value to 65535.
    return static_cast<std::uint16_t>(n.value());
}

Result<std::uint32_t> CommandArgs::u32(std::string_view key) const {
    const json* v = find(key);
    if (!v) return missing(key);
    auto n = read_unsigned(*v, std::numeric_limits<std::uint32_t>::max(), "u32");
    if (!n) return invalid(key, n.error());
    return static_cast<std::uint32_t>(n.value());
}

Result<std::optional<std::uint32_t>> CommandArgs::optional_u32(std::string_view key) const {
    const json* v = find(key);
    if (!v || v->is_null()) return std::optional<std::uint32_t>{};
    auto n = read_unsigned(*v, std::numeric_limits<std::uint32_t>::max(), "u32");
    if (!n) return invalid(key, n.error());
    return std::optional<std::uint32_t>(static_cast<std::uint32_t>(n.value()));
}

Result<std::optional<std::vector<std::string>>> CommandArgs::optional_texts(std::string_view key) const {
    const json* v = find(key);
    if (!v || v->is_null()) return std::optional<std::vector<std::string>>{};
    if (!v->is_array()) return invalid(key, expected_type("a sequence", *v));
    std::vector<std::string> out;
    out.reserve(v->size());
    for (const auto& item : *v) {
        // One wrong element refuses the whole list. The text describes that element but names only
        // the argument's key, not the position.
        if (!item.is_string()) return invalid(key, expected_type("a string", item));
        out.push_back(item.get<std::string>());
    }
    return std::optional<std::vector<std::string>>(std::move(out));
}

Result<std::optional<std::map<std::string, std::string>>> CommandArgs::optional_text_map(std::string_view key) const {
    const json* v = find(key);
    if (!v || v->is_null()) return std::optional<std::map<std::string, std::string>>{};
    if (!v->is_object()) return invalid(key, expected_type("a map", *v));
    std::map<std::string, std::string> out;
    for (const auto& [k, item] : v->items()) {
        if (!item.is_string()) return invalid(key, expected_type("a string", item));
        // Keys within a JSON object are unique, so emplace never meets an existing entry.
        out.emplace(k, item.get<std::string>());
    }
    return std::optional<std::map<std::string, std::string>>(std::move(out));
}

}  // namespace oradel
