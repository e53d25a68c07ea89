#pragma once
// Edits the page sends as UTF-16 ranges, applied to the UTF-8 text kept here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace oradel::base {

// `old` with its UTF-16 range [from, to) replaced by text; nothing when the
// range does not fit it or splits a character.
std::optional<std::string> apply_utf16_edit(std::string_view old, std::uint32_t from, std::uint32_t to,
                                            std::string_view text);

}  // namespace oradel::base
