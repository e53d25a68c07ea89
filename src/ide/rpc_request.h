#pragma once
// The JSON-RPC request record and its two readers: one for POST bodies, one for
// WebSocket text messages. Fault texts follow the wording agents' SDKs know.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace oradel::ide {

struct JsonRpcRequest {
    std::optional<std::string> jsonrpc;
    std::optional<nlohmann::json> id;  // a null id reads as absent
    std::string method;
    nlohmann::json params;  // null when absent
};

struct RequestReadError {
    enum class Category { malformed, mismatch };
    Category category;
    std::string text;
};

using RequestReadResult = std::variant<JsonRpcRequest, RequestReadError>;

// Reads one JSON value from the start of the body; later bytes are not examined.
// Fault texts carry the location of the value at fault ("params.a[2]: ").
RequestReadResult json_rpc_request_deserialize(std::string_view body);

// Reads a whole text message: only whitespace may follow the value.
RequestReadResult json_rpc_request_from_str(std::string_view text);

}  // namespace oradel::ide
