/*
 * Builds the token by setting the UUID marker bits in 16 random bytes and writing them as hex,
 * with dashes before bytes 4, 6, 8 and 10.
 */
#include "ide/token.h"

#include <cstdint>

#include "os/random_bytes.h"

namespace oradel::ide {

std::optional<std::string> random_uuid_v4() {
    std::uint8_t b[16];
    if (!os::fill_random_bytes(b, sizeof b)) return std::nullopt;
    // Version nibble: 0xFF becomes 0x4F.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[b[i] >> 4];
        out += hex[b[i] & 0xF];
    }
    return out;
}

}  // namespace oradel::ide
