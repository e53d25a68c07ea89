/*
 * Computes the handshake answer and reads and writes frame headers over plain byte buffers, with
 * no connection state. A reader parses the header, waits for header_size plus length bytes, then
 * unmasks the payload in place.
 */
#include "ide/ws_frames.h"

#include <cstring>

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace oradel::ide {

std::string websocket_accept_key(std::string_view client_key) {
    std::string input(client_key);
    input += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
    // The 20-byte digest encodes to 28 characters plus a terminating zero, which the returned
    // count leaves out.
    unsigned char encoded[32];
    const int n = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<char*>(encoded), static_cast<std::size_t>(n));
}

// Each size check precedes the reads it covers, so a caller can retry from the start with more
// bytes. A masked frame with a 16-bit length has a header of 2 + 2 + 4 = 8 bytes.
std::optional<FrameHeader> parse_frame_header(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return std::nullopt;
    FrameHeader h;
    h.fin = (data[0] & 0x80) != 0;
    h.rsv = static_cast<std::uint8_t>((data[0] >> 4) & 0x7);
    h.opcode = data[0] & 0x0F;
    h.masked = (data[1] & 0x80) != 0;
    const std::uint8_t len7 = data[1] & 0x7F;
    std::size_t pos = 2;
    if (len7 == 126) {
        if (size < 4) return std::nullopt;
        h.length = (std::uint64_t{data[2]} << 8) | data[3];
        pos = 4;
    } else if (len7 == 127) {
        if (size < 10) return std::nullopt;
        h.length = 0;
        for (int k = 0; k < 8; ++k) h.length = (h.length << 8) | data[2 + k];
        pos = 10;
    } else {
        h.length = len7;
    }
    if (h.masked) {
        if (size < pos + 4) return std::nullopt;
        std::memcpy(h.mask, data + pos, 4);
        pos += 4;
    }
    h.header_size = pos;
    return h;
}

std::string server_frame_header(std::uint8_t opcode, std::uint64_t length) {
    std::string h;
    h += static_cast<char>(0x80 | opcode);
    // Picks the shortest length form, high byte first: 200 is written as 126, 0x00, 0xC8.
    if (length < 126) {
        h += static_cast<char>(length);
    } else if (length <= 0xFFFF) {
        h += static_cast<char>(126);
        h += static_cast<char>((length >> 8) & 0xFF);
        h += static_cast<char>(length & 0xFF);
    } else {
        h += static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8) h += static_cast<char>((length >> shift) & 0xFF);
    }
    return h;
}

void unmask(std::uint8_t* data, std::size_t size, const std::uint8_t mask[4]) {
    // The mask index counts from data, which must therefore be the payload's first byte.
    for (std::size_t i = 0; i < size; ++i) data[i] ^= mask[i & 3];
}

}  // namespace oradel::ide
