#pragma once
// Answers one JSON-RPC request in the Model Context Protocol's form; shared by
// the POST route and the WebSocket sessions.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "ide/rpc_request.h"

namespace oradel::ide {

class IdeSharedState;

nlohmann::json rpc_result(const nlohmann::json& id, nlohmann::json result);
nlohmann::json rpc_error(const nlohmann::json& id, std::int32_t code, std::string message);

// JSON null means the request gets no answer: every notification (a request
// without an id) and "notifications/initialized".
nlohmann::json handle_rpc(const IdeSharedState& shared, JsonRpcRequest request);

}  // namespace oradel::ide
