/*
 * Checks, decodes and encodes UTF-8, both on whole strings and on a stream cut at arbitrary bytes.
 * Both ways of reading take the sequence length and the range of the second byte from one
 * lead-byte table, so they agree on what is ill-formed. The stream decoder keeps its partial
 * character in members between calls, and its caller ends with finish so that a cut-off tail is
 * not lost.
 */
#include "base/utf8.h"

namespace oradel::base {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The bytes a continuation may take right after the lead byte b0.
struct Lead {
    int continuations;  // -1: b0 starts no sequence
    unsigned char lower, upper;
};

Lead lead_of(unsigned char b0) {
    if (b0 < 0x80) return {0, 0, 0};
    if (b0 >= 0xC2 && b0 <= 0xDF) return {1, 0x80, 0xBF};
    if (b0 >= 0xE0 && b0 <= 0xEF)
        return {2, static_cast<unsigned char>(b0 == 0xE0 ? 0xA0 : 0x80),  // no overlong forms
                static_cast<unsigned char>(b0 == 0xED ? 0x9F : 0xBF)};    // no surrogates
    if (b0 >= 0xF0 && b0 <= 0xF4)
        return {3, static_cast<unsigned char>(b0 == 0xF0 ? 0x90 : 0x80),  // no overlong forms
                static_cast<unsigned char>(b0 == 0xF4 ? 0x8F : 0xBF)};    // nothing above U+10FFFF
    // Continuation bytes (80 to BF), C0, C1 and F5 upwards cannot start a sequence.
    return {-1, 0, 0};
}

// Length of the well-formed sequence at i, or 0 with `subpart` set to the
// length of the maximal ill-formed subpart there.
std::size_t sequence_at(std::string_view s, std::size_t i, std::size_t& subpart) {
    const Lead lead = lead_of(static_cast<unsigned char>(s[i]));
    subpart = 1;
    if (lead.continuations < 0) return 0;
    unsigned char lower = lead.lower, upper = lead.upper;
    for (int k = 1; k <= lead.continuations; ++k) {
        if (i + k >= s.size()) return 0;
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < lower || b > upper) return 0;
        // Counts the bytes accepted so far: F0 9F 98 followed by a letter returns 0 with subpart
        // 3, whereas ED A0 stops at its second byte with subpart 1.
        subpart = static_cast<std::size_t>(k) + 1;
        // Only the byte right after the lead has a narrowed range; later ones take the full 80 to
        // BF.
        lower = 0x80;
        upper = 0xBF;
    }
    return static_cast<std::size_t>(lead.continuations) + 1;
}

}  // namespace

bool utf8_valid(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t subpart = 0;
        const std::size_t n = sequence_at(text, i, subpart);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// i must be below s.size(), since the lead byte is read unchecked. i moves by at least one byte
// even on bad input, so loops over a text end.
std::uint32_t utf8_decode_at(std::string_view s, std::size_t& i) {
    std::size_t subpart = 0;
    const std::size_t n = sequence_at(s, i, subpart);
    if (n == 0) {
        i += subpart;
        return 0xFFFD;
    }
    const auto b0 = static_cast<unsigned char>(s[i]);
    // Indexed by sequence length minus one; strips the length marker from the lead byte.
    static constexpr unsigned char kLeadMask[] = {0x7F, 0x1F, 0x0F, 0x07};
    std::uint32_t cp = b0 & kLeadMask[n - 1];
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    i += n;
    return cp;
}

// Writes the lead byte and middle bytes by size, then shares the last line for the final six bits.
// U+20AC becomes E2 82 AC.
void utf8_append(std::string& out, std::uint32_t cp) {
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

// Counts the bytes that are not continuations (10xxxxxx), which equals the number of characters
// only when the text is valid.
std::uint32_t utf8_code_points(std::string_view text) {
    std::uint32_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

void Utf8StreamDecoder::reset_sequence() {
    code_point_ = 0;
    needed_ = 0;
    lower_ = 0x80;
    upper_ = 0xBF;
}

void Utf8StreamDecoder::decode(std::string_view bytes, std::string& out) {
    // A starting size only: one bad byte grows to the three bytes of U+FFFD, so out may still
    // reallocate.
    out.reserve(out.size() + bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (needed_ == 0) {
            if (b < 0x80) {
                // Mostly ASCII: copy the whole run at once.
                std::size_t end = i + 1;
                while (end < n && static_cast<unsigned char>(bytes[end]) < 0x80) ++end;
                out.append(bytes.data() + i, end - i);
                i = end;
                continue;
            }
            const Lead lead = lead_of(b);
            if (lead.continuations > 0) {
                needed_ = lead.continuations;
                lower_ = lead.lower;
                upper_ = lead.upper;
                // Keeps the payload bits of the lead: the mask is 1F, 0F or 07 for one, two or
                // three continuations.
                code_point_ = b & (0x7Fu >> (lead.continuations + 1));
            } else {
                out += kReplacement;
            }
            ++i;
            continue;
        }
        if (b < lower_ || b > upper_) {
            // The sequence so far is one maximal subpart; b starts afresh.
            reset_sequence();
            out += kReplacement;
            // i has not moved, so b is read again as a possible lead: E2 82 41 gives one U+FFFD
            // and then A.
            continue;
        }
        lower_ = 0x80;
        upper_ = 0xBF;
        code_point_ = (code_point_ << 6) | (b & 0x3F);
        ++i;
        // At zero the character is complete and the next byte is a lead again; otherwise the
        // partial value waits here, possibly until the next call.
        if (--needed_ == 0) {
            utf8_append(out, code_point_);
            code_point_ = 0;
        }
    }
}

// Clearing the state first leaves the decoder ready for a new stream, and a second call adds
// nothing.
void Utf8StreamDecoder::finish(std::string& out) {
    if (needed_ != 0) {
        reset_sequence();
        out += kReplacement;
    }
}

std::string decode_utf8_lossy(std::string_view bytes) {
    Utf8StreamDecoder decoder;
    std::string out;
    decoder.decode(bytes, out);
    decoder.finish(out);
    return out;
}

}  // namespace oradel::base
