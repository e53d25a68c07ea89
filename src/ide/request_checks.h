#pragma once
// Pure checks on HTTP request headers, kept apart from the sockets.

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
// The token as a request presents it: a value holding any byte other than tab
// or 32..126 counts as no value at all.
std::string presented_token(std::string_view header_value);
// Same length and bytes, in time independent of where they differ.
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace oradel::ide
