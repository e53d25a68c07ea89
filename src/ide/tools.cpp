/*
 * Answers agent tool calls from the editor state alone. A caller looks up a function by name with
 * find_tool and runs it on a state; the function builds its reply and wraps it with tool_text.
 * Structured replies are first serialised by compact_json, so the agent receives JSON inside a
 * text string, not as nested objects.
 */
#include "ide/tools.h"

#include <array>
#include <utility>

#include "ide/json_text.h"
#include "ide/selection.h"

namespace oradel::ide {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

nlohmann::json get_diagnostics(const EditorState&) { return tool_text("[]"); }
nlohmann::json open_file(const EditorState&) { return tool_text("openFile is not implemented in Oradel editor"); }
nlohmann::json no_op(const EditorState&) { return tool_text("ok"); }

// The size is part of the type: an added tool needs a larger count, or the table does not compile.
constexpr std::array<std::pair<std::string_view, ToolFunction>, 8> kTools{{
    {"getCurrentSelection", get_current_selection},
    {"getOpenEditors", get_open_editors},
    {"getWorkspaceFolders", get_workspace_folders},
    {"getCurrentDocument", get_current_document},
    {"getDiagnostics", get_diagnostics},
    {"openFile", open_file},
    {"close_tab", no_op},
    {"closeAllDiffTabs", no_op},
}};

}  // namespace

nlohmann::json tool_text(std::string text) {
    // The explicit array keeps content a list although it has one item; a bare brace list of
    // string-keyed pairs would become an object.
    return {
        {"content", nlohmann::json::array({{{"text", std::move(text)}, {"type", "text"}}})},
        {"isError", false},
    };
}

ToolFunction find_tool(std::string_view name) {
    for (const auto& [tool_name, fn] : kTools)
        if (tool_name == name) return fn;
    return nullptr;
}

// Works by index from the right, never going below root_end. For "C:\docs\a.md" the prefix is 2,
// root_end 3, the last component starts at 8 and the parent ends at 7, giving "C:\docs".
std::string parent_folder(std::string_view path) {
    // Prefix: a drive ("C:") or a UNC share ("\\server\share").
    std::size_t prefix = 0;
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        prefix = 2;
    } else if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        std::size_t p = 2;
        // The first pass ends after the server and its separator, the second at the end of the
        // share. "\\srv\share\a.md" gets prefix 11, so its parent is "\\srv\share\".
        for (int part = 0; part < 2 && p <= path.size(); ++part) {
            while (p < path.size() && !is_separator(path[p])) ++p;
            if (part == 0 && p < path.size()) ++p;
        }
        prefix = p;
    }
    std::size_t root_end = prefix;
    if (root_end < path.size() && is_separator(path[root_end])) ++root_end;

    std::size_t end = path.size();
    while (end > root_end && is_separator(path[end - 1])) --end;
    if (end == root_end) return {};  // nothing but prefix and root
    std::size_t component = end;
    while (component > root_end && !is_separator(path[component - 1])) --component;
    // Drops the separators before the last component but keeps the root's own, so "C:\a.md" gives
    // "C:\" and not the drive-relative "C:".
    std::size_t parent_end = component;
    while (parent_end > root_end && is_separator(path[parent_end - 1])) --parent_end;
    return std::string(path.substr(0, parent_end));
}

nlohmann::json get_current_selection(const EditorState& state) {
    // Tests presence, not length: an empty but present text takes the longer reply below.
    if (!state.selection_text) { return tool_text(compact_json({{"isEmpty", true}, {"lineCount", 0}, {"text", ""}})); }
    const SelectionNumbers n = selection_numbers(state);
    const std::string path = state.file_path.value_or("");
    return tool_text(compact_json({
        {"filePath", path},
        {"fileUrl", path.empty() ? std::string() : file_url(path)},
        {"lineCount", n.line_count},
        {"selection", selection_range(n, false)},
        {"text", *state.selection_text},
    }));
}

nlohmann::json get_open_editors(const EditorState& state) {
    auto tabs = nlohmann::json::array();
    if (state.file_path) {
        tabs.push_back({
            {"filePath", *state.file_path},
            {"fileUrl", file_url(*state.file_path)},
            {"isActive", true},
            {"isDirty", false},
            {"languageId", "markdown"},
        });
    }
    return tool_text(compact_json({{"tabs", std::move(tabs)}}));
}

nlohmann::json get_workspace_folders(const EditorState& state) {
    auto folders = nlohmann::json::array();
    std::optional<std::string> folder = state.workspace_folder;
    // Without a workspace the open file's folder stands in for it, but only in the folders list;
    // rootPath stays null.
    if (!folder && state.file_path) folder = parent_folder(*state.file_path);
    if (folder) folders.push_back({{"name", "workspace"}, {"path", *folder}, {"uri", file_url(*folder)}});
    nlohmann::json root = state.workspace_folder ? nlohmann::json(*state.workspace_folder) : nlohmann::json();
    return tool_text(compact_json({{"folders", std::move(folders)}, {"rootPath", std::move(root)}}));
}

nlohmann::json get_current_document(const EditorState& state) {
    return tool_text("File: " + state.file_path.value_or("(unsaved)") + "\n\n" + state.markdown);
}

}  // namespace oradel::ide
