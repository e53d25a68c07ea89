#pragma once
// What agents see of the editor, as the page last reported it.

#include <cstdint>
#include <optional>
#include <string>

namespace oradel::ide {

// Absent and present-but-empty are different values throughout.
struct EditorState {
    std::optional<std::string> file_path;
    std::string markdown;
    std::optional<std::string> selection_text, selection_block_type;
    std::optional<std::uint32_t> selection_start_line, selection_end_line, selection_line_count;
    std::optional<std::string> workspace_folder;
    // The page's count of its reports, so a report of only what changed names the text it changes.
    std::uint32_t revision = 0;
};

}  // namespace oradel::ide
