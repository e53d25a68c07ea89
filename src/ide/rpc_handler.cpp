/*
 * Turns one JSON-RPC request into its response object, or into null when nothing is to be sent
 * back. handle_rpc chooses by method name: the handshake and the tool list are constant objects,
 * while a tool call runs the function found for its name on a snapshot of the editor state. Each
 * answer is wrapped by rpc_result or rpc_error, which copy the request's id into it.
 */
#include "ide/rpc_handler.h"

#include "ide/shared_state.h"
#include "ide/tools.h"

namespace oradel::ide {
namespace {

// Built on the first call, which the language makes safe across threads, and copied when passed to
// rpc_result.
const nlohmann::json& initialize_result() {
    static const nlohmann::json result = {
        {"capabilities", {{"tools", nlohmann::json::object()}}},
        {"protocolVersion", "2024-11-05"},
        {"serverInfo", {{"name", "oradel-ide"}, {"version", "0.1.0"}}},
    };
    return result;
}

nlohmann::json tool_entry(const char* name, const char* description, nlohmann::json properties,
                          nlohmann::json required) {
    return {
        {"description", description},
        {"inputSchema", {{"properties", std::move(properties)}, {"required", std::move(required)}, {"type", "object"}}},
        {"name", name},
    };
}

// This list only advertises tools; calls are resolved separately by find_tool, so a name has to
// agree in both places.
const nlohmann::json& tools_list_result() {
    static const nlohmann::json result = [] {
        const auto none = nlohmann::json::object();
        // An explicit array keeps "required" as [] in the schema, where a default json value would
        // be null.
        const auto no_required = nlohmann::json::array();
        auto tools = nlohmann::json::array();
        tools.push_back(tool_entry("getCurrentSelection",
                                   "Get the current text selection in the Oradel editor with file path and block type.",
                                   none, no_required));
        tools.push_back(tool_entry("getOpenEditors", "Get the list of currently open files in the Oradel editor.", none,
                                   no_required));
        tools.push_back(tool_entry("getWorkspaceFolders",
                                   "Get the workspace folders currently open in the Oradel editor.", none,
                                   no_required));
        tools.push_back(tool_entry("getCurrentDocument",
                                   "Get the full content of the document the user is editing as markdown.", none,
                                   no_required));
        tools.push_back(tool_entry("getDiagnostics", "Get diagnostic information (always empty for Oradel editor).",
                                   none, no_required));
        // The nested pairs become {"filePath": {"type": "string"}}, and the explicit array makes
        // "required" ["filePath"].
        tools.push_back(tool_entry("openFile", "Open a file in the Oradel editor.",
                                   {{"filePath", {{"type", "string"}}}}, nlohmann::json::array({"filePath"})));
        tools.push_back(tool_entry("close_tab", "No-op for Oradel editor.", none, no_required));
        tools.push_back(tool_entry("closeAllDiffTabs", "No-op for Oradel editor.", none, no_required));
        return nlohmann::json{{"tools", std::move(tools)}};
    }();
    return result;
}

}  // namespace

// The id is returned with its JSON type intact, so 7 and "7" stay distinct and the client can
// match the answer.
nlohmann::json rpc_result(const nlohmann::json& id, nlohmann::json result) {
    return {{"id", id}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

nlohmann::json rpc_error(const nlohmann::json& id, std::int32_t code, std::string message) {
    return {{"error", {{"code", code}, {"message", std::move(message)}}}, {"id", id}, {"jsonrpc", "2.0"}};
}

nlohmann::json handle_rpc(const IdeSharedState& shared, JsonRpcRequest request) {
    // JSON-RPC gives notifications no response, and agents reject an error
    // object whose id is null.
    if (!request.id) return nullptr;
    const nlohmann::json& id = *request.id;
    const std::string& method = request.method;
    // Reached only when this method arrives with an id; it still gets no response.
    if (method == "notifications/initialized") return nullptr;
    if (method == "initialize") return rpc_result(id, initialize_result());
    if (method == "tools/list") return rpc_result(id, tools_list_result());
    if (method != "tools/call") return rpc_error(id, -32601, "Method not found");

    // Stays empty when params is not an object or "name" is missing or not a string. Checking
    // first avoids the exceptions that a wrong type would raise; an empty name that matches no
    // tool ends in the "Unknown tool: " error.
    std::string name;
    if (request.params.is_object()) {
        const auto it = request.params.find("name");
        if (it != request.params.end() && it->is_string()) name = it->get<std::string>();
    }
    // Held in a local so that the state the tool reads by reference outlives the call.
    const EditorSnapshot state = shared.editor_state();
    // A null function means no tool has that name, and the request falls through to the error.
    if (const ToolFunction tool = find_tool(name)) return rpc_result(id, tool(*state));
    return rpc_error(id, -32601, "Unknown tool: " + name);
}

}  // namespace oradel::ide
