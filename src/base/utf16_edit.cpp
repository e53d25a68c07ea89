/*
 * Replaces a UTF-16 range in UTF-8 text by walking the characters to turn both ends into byte
 * offsets, then splicing the bytes.
 */
#include "base/utf16_edit.h"

#include "base/utf8.h"

namespace oradel::base {

namespace {

// The byte offset of a UTF-16 offset, walking from `start` (byte) at `unit`.
std::optional<std::size_t> byte_of(std::string_view text, std::size_t start, std::uint32_t unit, std::uint32_t wanted) {
    std::size_t i = start;
    while (unit < wanted) {
        if (i >= text.size()) return std::nullopt;
        const std::uint32_t cp = utf8_decode_at(text, i);
        // A character above U+FFFF takes two units: wanted 1 at such a character steps from 0 to 2
        // and is refused below.
        unit += cp > 0xFFFF ? 2 : 1;
    }
    if (unit != wanted) return std::nullopt;  // inside a surrogate pair
    return i;
}

}  // namespace

std::optional<std::string> apply_utf16_edit(std::string_view old, std::uint32_t from, std::uint32_t to,
                                            std::string_view text) {
    if (from > to) return std::nullopt;
    const auto a = byte_of(old, 0, 0, from);
    if (!a) return std::nullopt;
    // Resumes at the first end; from <= to keeps b at or after a, so the subtraction below cannot
    // wrap.
    const auto b = byte_of(old, *a, from, to);
    if (!b) return std::nullopt;
    std::string out;
    out.reserve(old.size() - (*b - *a) + text.size());
    out.append(old.substr(0, *a)).append(text).append(old.substr(*b));
    return out;
}

}  // namespace oradel::base
