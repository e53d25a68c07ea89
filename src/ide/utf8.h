#pragma once
// Small UTF-8 helpers: validation by the strict rules (no overlong forms, no
// surrogates, nothing above U+10FFFF), decoding, encoding and counting.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace oradel::ide {

bool utf8_valid(std::string_view text);
// Decodes the code point at i and advances i; an invalid byte reads as U+FFFD.
std::uint32_t utf8_decode_at(std::string_view text, std::size_t& i);
void utf8_append(std::string& out, std::uint32_t code_point);
// Number of code points of valid UTF-8 text.
std::uint32_t utf8_code_points(std::string_view text);

}  // namespace oradel::ide
