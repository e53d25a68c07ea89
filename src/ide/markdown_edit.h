#pragma once
// A report that sends only what changed: the page's offsets count UTF-16 code
// units, the stored markdown is UTF-8 (applied with base::apply_utf16_edit).

#include <cstdint>
#include <string>

namespace oradel::ide {

// The markdown reported at revision `base`, with its UTF-16 range [from, to) replaced by text.
struct MarkdownEdit {
    std::uint32_t base = 0;
    std::uint32_t from = 0, to = 0;
    std::string text;
};

}  // namespace oradel::ide
