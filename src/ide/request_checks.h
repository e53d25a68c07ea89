#pragma once
// Pure checks on HTTP request headers, kept apart from the sockets.

#include <cstdint>
#include <string>
#include <string_view>

namespace oradel::ide {

// A JSON media type: application/json or application/*+json, parameters allowed.
bool is_json_content_type(std::string_view value);
// The comma-separated header value holds the token (ASCII case ignored).
bool header_has_token(std::string_view value, std::string_view token);
bool equals_ignore_case(std::string_view a, std::string_view b);
// An Origin naming this machine's loopback interface (http or https).
bool is_loopback_origin(std::string_view origin);
// "127.0.0.1:PORT" or "localhost:PORT" for this endpoint's port.
bool is_own_host_value(std::string_view host, std::uint16_t port);
// The bytes a chunked body's reader still holds are a complete last chunk
// followed by the start of its trailer (and not an unfinished chunk line).
bool in_chunked_trailer(std::string_view pending);
// The token as a request presents it: a value holding any byte other than tab
// or 32..126 counts as no value at all.
std::string presented_token(std::string_view header_value);
// Same length and bytes, in time independent of where they differ.
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace oradel::ide
