#pragma once
// Reads a command's named arguments from the page's JSON object, with the
// rejection texts the page sees when a key is missing or ill-typed.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace oradel {

class CommandArgs {
public:
    CommandArgs(std::string_view command, const nlohmann::json& args) : command_(command), args_(args) {}

    Result<std::string> text(std::string_view key) const;
    Result<std::optional<std::string>> optional_text(std::string_view key) const;
    Result<std::uint16_t> u16(std::string_view key) const;
    Result<std::uint32_t> u32(std::string_view key) const;
    Result<std::optional<std::uint32_t>> optional_u32(std::string_view key) const;
    Result<std::optional<std::vector<std::string>>> optional_texts(std::string_view key) const;
    Result<std::optional<std::map<std::string, std::string>>> optional_text_map(std::string_view key) const;

private:
    const nlohmann::json* find(std::string_view key) const;
    Error invalid(std::string_view key, const std::string& reason) const;
    Error missing(std::string_view key) const;

    std::string_view command_;
    const nlohmann::json& args_;
};

// How a JSON value is named in a type mismatch: "integer `5`", "string \"x\"", "map", ...
std::string describe_json_value(const nlohmann::json& value);

}  // namespace oradel
