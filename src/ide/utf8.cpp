/*
 * Validates, decodes and counts UTF-8. The validator and the decoder both rely on sequence_length,
 * so they agree on which bytes are well formed; the counter does no checking.
 */
#include "ide/utf8.h"

#include "lib/utf8_append.h"

namespace oradel::ide {
namespace {

// Length of the valid sequence starting at i, or 0.
std::size_t sequence_length(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    auto cont = [&](std::size_t k) {
        // The bounds test comes first, so a sequence cut off by the end of the text counts as
        // invalid and is not read past.
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    // 0xC0 and 0xC1 could only encode values below 0x80, which need one byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        // After 0xE0 a smaller second byte would be an overlong form of a value below U+0800;
        // after 0xED a larger one would be a surrogate.
        if (b0 == 0xE0 && b1 < 0xA0) return 0;
        if (b0 == 0xED && b1 > 0x9F) return 0;
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        // These bounds keep four-byte values between U+10000 and U+10FFFF.
        if (b0 == 0xF0 && b1 < 0x90) return 0;
        if (b0 == 0xF4 && b1 > 0x8F) return 0;
        return 4;
    }
    return 0;
}

}  // namespace

bool utf8_valid(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Fast path over ASCII.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = sequence_length(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Needs i inside the text, and always moves it forward. E2 82 AC gives 0x2000 | 0x80 | 0x2C, which
// is U+20AC.
std::uint32_t utf8_decode_at(std::string_view s, std::size_t& i) {
    const std::size_t n = sequence_length(s, i);
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::uint32_t cp;
    switch (n) {
        case 1: cp = b0; break;
        case 2: cp = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu); break;
        case 3:
            cp = ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            break;
        case 4:
            cp = ((b0 & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            break;
        default:
            // Skips a single byte, so a valid character right after a broken sequence is still
            // decoded.
            ++i;
            return 0xFFFD;
    }
    i += n;
    return cp;
}

void utf8_append(std::string& out, std::uint32_t cp) { append_utf8(cp, out); }

std::uint32_t utf8_code_points(std::string_view text) {
    std::uint32_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace oradel::ide
