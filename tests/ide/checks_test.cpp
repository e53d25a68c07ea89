// Header checks, WebSocket framing and UTF-8 helpers.

#include <gtest/gtest.h>

#include "ide/request_checks.h"
#include "base/utf8.h"
#include "ide/ws_frames.h"

namespace oradel::ide {
namespace {

// The type is matched case-insensitively and parameters must follow a semicolon. A +json suffix
// counts where it ends the subtype, so application/ld+json passes and application/json+xml does
// not.
TEST(RequestChecks, JsonContentTypes) {
    for (const char* yes : {"application/json", "application/json; charset=utf-8", "Application/JSON",
                            "application/vnd.example+json", "application/ld+json;profile=x"})
        EXPECT_TRUE(is_json_content_type(yes)) << yes;
    for (const char* no : {"", "text/plain", "application/jsonp", "application/json+xml", "application", "json",
                           "application/", "/json", "application/json x", "application/json\x01", "text/json"})
        EXPECT_FALSE(is_json_content_type(no)) << no;
}

TEST(RequestChecks, LoopbackOrigins) {
    for (const char* yes : {"http://127.0.0.1", "http://127.0.0.1:5173", "http://localhost:3000", "https://LOCALHOST",
                            "http://[::1]:8080"})
        EXPECT_TRUE(is_loopback_origin(yes)) << yes;
    for (const char* no : {"null", "http://evil.example", "http://127.0.0.1.evil.example", "http://localhost.evil",
                           "file://", "http://127.0.0.1:80x", "ws://127.0.0.1", "http://[::1", "http://192.168.1.2"})
        EXPECT_FALSE(is_loopback_origin(no)) << no;
}

TEST(RequestChecks, TokensAndLists) {
    EXPECT_EQ(presented_token("abc-1\tx"), "abc-1\tx");
    // One byte outside printable ASCII and tab empties the whole result, so a damaged token is not
    // cut down to a shorter one.
    EXPECT_EQ(presented_token("abc\x7f"), "");
    EXPECT_EQ(presented_token("ab\xc3\xa9"), "");
    EXPECT_TRUE(constant_time_equal("abc", "abc"));
    EXPECT_FALSE(constant_time_equal("abc", "abd"));
    EXPECT_FALSE(constant_time_equal("abc", "ABC"));
    EXPECT_FALSE(constant_time_equal("abc", "abcd"));
    EXPECT_TRUE(header_has_token("keep-alive, Upgrade", "upgrade"));
    EXPECT_TRUE(header_has_token("mcp", "mcp"));
    EXPECT_FALSE(header_has_token("upgraded", "upgrade"));
    EXPECT_FALSE(header_has_token("", "upgrade"));
}

// The answer is true once a zero-size chunk line has ended, since what follows is the trailer. A
// leading CRLF closes the previous chunk's data, and 000 is still zero. 0;ext=aaaaaaaa has no line
// end yet, and 00a is a chunk of ten bytes, so both are false.
TEST(RequestChecks, WhereAnOverlongChunkedBodyStopped) {
    struct Case {
        std::string_view pending;
        bool in_trailer;
    } cases[] = {
        {"0\r\nX-Trailer: aaaa", true},       {"\r\n000\r\nX-Trailer: aaaa", true},
        {"0;ext=1\r\nX-Trailer: aaaa", true}, {"0;ext=aaaaaaaa", false},
        {"\r\n1f;ext=aaaa", false},           {"00a\r\n", false},
        {"5;aaaa\r\nhello", false},           {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(in_chunked_trailer(c.pending), c.in_trailer) << c.pending;
}

TEST(WsFrames, AcceptKeyAndHeaders) {
    // The example of RFC 6455, section 1.3.
    EXPECT_EQ(websocket_accept_key("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    EXPECT_EQ(server_frame_header(ws_text, 5), std::string("\x81\x05", 2));
    EXPECT_EQ(server_frame_header(ws_text, 126), std::string("\x81\x7e\x00\x7e", 4));
    // 0x7f announces a 64-bit big-endian length: 70000 is 0x11170, hence the closing bytes 01 11
    // 70. Length 126 above already needs the 16-bit form, because 126 itself is the marker.
    EXPECT_EQ(server_frame_header(ws_pong, 70000), std::string("\x8a\x7f\x00\x00\x00\x00\x00\x01\x11\x70", 10));

    // 0x85 is the mask bit plus length 5, so the header takes 2 + 4 bytes and any cut below 6
    // yields nothing. The fifth letter uses key byte 1 again.
    const std::uint8_t masked[] = {0x81, 0x85, 1, 2, 3, 4, 'h' ^ 1, 'e' ^ 2, 'l' ^ 3, 'l' ^ 4, 'o' ^ 1};
    for (std::size_t cut = 0; cut < 6; ++cut) EXPECT_FALSE(parse_frame_header(masked, cut)) << cut;
    auto h = parse_frame_header(masked, sizeof masked);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->fin);
    EXPECT_TRUE(h->masked);
    EXPECT_EQ(h->opcode, ws_text);
    EXPECT_EQ(h->length, 5u);
    EXPECT_EQ(h->header_size, 6u);
    std::uint8_t payload[5];
    std::copy(masked + 6, masked + 11, payload);
    unmask(payload, 5, h->mask);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(payload), 5), "hello");

    // The top bit of the 64-bit length is set, and the parser hands the value back unchanged
    // instead of failing.
    const std::uint8_t long_len[] = {0x02, 0x7f, 0x80, 0, 0, 0, 0, 0, 0, 0};
    h = parse_frame_header(long_len, sizeof long_len);
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->fin);
    EXPECT_FALSE(h->masked);
    EXPECT_EQ(h->length >> 63, 1u);
}

TEST(Utf8, StrictValidation) {
    for (const char* ok : {"", "abc", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf"})
        EXPECT_TRUE(base::utf8_valid(ok)) << ok;
    // In order: a byte that is never valid, an overlong NUL, a cut sequence, another overlong
    // form, a surrogate, a value above U+10FFFF, a stray continuation byte and a cut four-byte
    // sequence.
    for (const char* bad :
         {"\xff", "\xc0\x80", "\xc3", "\xe0\x80\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80", "a\xf0\x9f\x98"})
        EXPECT_FALSE(base::utf8_valid(bad)) << bad;
    EXPECT_EQ(base::utf8_code_points("a\xc3\xa9\xf0\x9f\x98\x80\n"), 4u);
}

}  // namespace
}  // namespace oradel::ide
