/*
 * Builds the JSON-RPC notification texts about the selection, which carry no id because no answer
 * is expected.
 */
#include "ide/notifications.h"

#include "ide/json_text.h"
#include "ide/selection.h"

namespace oradel::ide {

std::string selection_changed_message(const EditorState& state) {
    const std::string path = state.file_path.value_or("");
    nlohmann::json params = {
        {"filePath", path},
        {"fileUrl", path.empty() ? std::string() : file_url(path)},
    };
    // Only an absent selection takes the default numbers; a present but empty text still reports
    // its own position.
    if (state.selection_text) {
        const SelectionNumbers n = selection_numbers(state);
        params["lineCount"] = n.line_count;
        params["selection"] = selection_range(n, false);
        params["text"] = *state.selection_text;
    } else {
        params["lineCount"] = 0;
        params["selection"] = selection_range(SelectionNumbers{}, true);
        params["text"] = "";
    }
    return compact_json({{"jsonrpc", "2.0"}, {"method", "selection_changed"}, {"params", std::move(params)}});
}

std::string selection_removed_message() {
    // The explicit object() makes params {}, where empty braces would give null.
    return compact_json({{"jsonrpc", "2.0"}, {"method", "selection_removed"}, {"params", nlohmann::json::object()}});
}

}  // namespace oradel::ide
