#pragma once
// The eight agent tools: each a pure function of a copy of the editor state,
// answering one text item.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ide/editor_state.h"

namespace oradel::ide {

using ToolFunction = nlohmann::json (*)(const EditorState&);

// {"content":[{"text":...,"type":"text"}],"isError":false}
nlohmann::json tool_text(std::string text);

// The tool of that exact name, or nullptr.
ToolFunction find_tool(std::string_view name);

// The parent folder by Windows path rules ("\" and "/" both separate); empty
// when there is none.
std::string parent_folder(std::string_view path);

nlohmann::json get_current_selection(const EditorState& state);
nlohmann::json get_open_editors(const EditorState& state);
nlohmann::json get_workspace_folders(const EditorState& state);
nlohmann::json get_current_document(const EditorState& state);

}  // namespace oradel::ide
