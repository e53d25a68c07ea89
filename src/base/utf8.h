#pragma once
// UTF-8 by the strict rules (no overlong forms, no surrogates, nothing above
// U+10FFFF). Where bytes are not UTF-8, each maximal ill-formed subpart reads
// as one U+FFFD; the streaming form holds back a character split between chunks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace oradel::base {

bool utf8_valid(std::string_view text);

// Decodes the character at i and advances i past it; an ill-formed subpart
// reads as U+FFFD and i moves past the whole subpart.
std::uint32_t utf8_decode_at(std::string_view text, std::size_t& i);

// Appends one Unicode scalar value.
void utf8_append(std::string& out, std::uint32_t code_point);

// Number of code points of valid UTF-8 text.
std::uint32_t utf8_code_points(std::string_view text);

class Utf8StreamDecoder {
public:
    // Appends the characters completed by bytes to out.
    void decode(std::string_view bytes, std::string& out);
    // Ends the stream: a held-back partial character becomes one U+FFFD.
    void finish(std::string& out);
    bool has_pending() const { return needed_ != 0; }

private:
    void reset_sequence();

    std::uint32_t code_point_ = 0;
    int needed_ = 0;  // continuation bytes the current sequence still needs
    unsigned char lower_ = 0x80;
    unsigned char upper_ = 0xBF;
};

// Decodes a whole byte string in one go.
std::string decode_utf8_lossy(std::string_view bytes);

}  // namespace oradel::base
