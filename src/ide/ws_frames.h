#pragma once
// WebSocket framing (RFC 6455) for the server side: the handshake answer key,
// frame headers and the limits every connection reads under.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace oradel::ide {

constexpr std::uint64_t kMaxMessageBytes = 64ull << 20;
constexpr std::uint64_t kMaxFrameBytes = 16ull << 20;

enum WsOpcode : std::uint8_t {
    ws_continuation = 0x0,
    ws_text = 0x1,
    ws_binary = 0x2,
    ws_close = 0x8,
    ws_ping = 0x9,
    ws_pong = 0xA
};

// Close codes the server ends a broken session with.
enum WsCloseCode : std::uint16_t {
    ws_normal = 1000,
    ws_protocol_error = 1002,
    ws_invalid_payload = 1007,
    ws_too_big = 1009
};

// Sec-WebSocket-Accept for a client's Sec-WebSocket-Key.
std::string websocket_accept_key(std::string_view client_key);

struct FrameHeader {
    bool fin = false;
    std::uint8_t rsv = 0;
    std::uint8_t opcode = 0;
    bool masked = false;
    std::uint64_t length = 0;
    std::uint8_t mask[4] = {0, 0, 0, 0};
    std::size_t header_size = 0;
};

// Parses a frame header from the bytes at hand: nullopt while more are needed.
std::optional<FrameHeader> parse_frame_header(const std::uint8_t* data, std::size_t size);

// Header of an unmasked server frame with FIN set.
std::string server_frame_header(std::uint8_t opcode, std::uint64_t length);

void unmask(std::uint8_t* data, std::size_t size, const std::uint8_t mask[4]);

}  // namespace oradel::ide
