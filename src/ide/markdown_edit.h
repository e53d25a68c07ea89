#pragma once
// A report that sends only what changed: the page's offsets count UTF-16 code
// units, the stored markdown is UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace oradel::ide {

// The markdown reported at revision `base`, with its UTF-16 range [from, to) replaced by text.
struct MarkdownEdit {
    std::uint32_t base = 0;
    std::uint32_t from = 0, to = 0;
    std::string text;
};

// `old` with the edit applied; nothing when the range does not fit it or
// splits a character.
std::optional<std::string> apply_markdown_edit(std::string_view old, std::uint32_t from, std::uint32_t to,
                                               std::string_view text);

}  // namespace oradel::ide
