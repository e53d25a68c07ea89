#pragma once
// UTF-8 decoding that never fails: each maximal ill-formed subpart becomes one
// U+FFFD. The streaming form holds back a character split between chunks.

#include <cstdint>
#include <string>
#include <string_view>

namespace oradel::pty {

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

}  // namespace oradel::pty
