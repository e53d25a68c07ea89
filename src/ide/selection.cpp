#include "ide/selection.h"

#include <algorithm>

#include "base/utf8.h"

namespace oradel::ide {

std::uint32_t text_line_count(std::string_view text) {
    auto count = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() != '\n') ++count;
    return count;
}

SelectionNumbers selection_numbers(const EditorState& state) {
    const std::string_view text = state.selection_text ? std::string_view(*state.selection_text) : std::string_view();
    SelectionNumbers n;
    if (state.selection_line_count) {
        n.line_count = *state.selection_line_count;
    } else {
        n.line_count = std::max<std::uint32_t>(text_line_count(text), 1);
    }
    n.start_line = state.selection_start_line.value_or(1);
    if (state.selection_end_line) {
        n.end_line = *state.selection_end_line;
    } else if (n.line_count == 0) {
        n.end_line = n.start_line;
    } else {
        n.end_line = n.start_line + (n.line_count - 1u);  // unsigned: wraps, never undefined
    }
    n.end_character = base::utf8_code_points(text);
    return n;
}

std::string file_url(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    return (!p.empty() && p[0] == '/' ? "file://" : "file:///") + p;
}

// Agents count positions' lines from 0, as the editors they were made for do,
// and add one when they name a line; the numbers here are the file's, from 1.
static std::uint32_t position_line(std::uint32_t file_line) { return file_line == 0 ? 0 : file_line - 1; }

nlohmann::json selection_range(const SelectionNumbers& n, bool empty) {
    return {
        {"end", {{"character", n.end_character}, {"line", position_line(n.end_line)}}},
        {"isEmpty", empty},
        {"start", {{"character", 0}, {"line", position_line(n.start_line)}}},
    };
}

}  // namespace oradel::ide
