/*
 * Chooses the sequence length from the size of cp, writes the lead byte with the highest bits,
 * then six bits per following byte; the last byte is common to all multi-byte lengths.
 */
#pragma once
// Appends one Unicode scalar value to a string as UTF-8.

#include <cstdint>
#include <string>

namespace oradel {

// Example: 0x20AC takes three bytes, E2 82 AC.
inline void append_utf8(std::uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return;
    }
    if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

}  // namespace oradel
