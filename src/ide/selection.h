#pragma once
// The selection's numbers as agents see them, shared by the selection tool and
// the selection notifications. All arithmetic wraps on unsigned 32 bits.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ide/editor_state.h"

namespace oradel::ide {

struct SelectionNumbers {
    std::uint32_t line_count = 0;
    std::uint32_t start_line = 0;
    std::uint32_t end_line = 0;
    std::uint32_t end_character = 0;
};

// Line feeds, plus one when the text is not empty and does not end with one.
std::uint32_t text_line_count(std::string_view text);
// For a state whose selection text is present.
SelectionNumbers selection_numbers(const EditorState& state);

// Every backslash becomes "/", then "file://" before a path that begins with "/"
// and "file:///" before any other, the empty path included. No percent-encoding.
std::string file_url(std::string_view path);

// The "selection" object: start and end positions (lines from 0) and isEmpty.
nlohmann::json selection_range(const SelectionNumbers& n, bool empty);

}  // namespace oradel::ide
