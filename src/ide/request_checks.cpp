/*
 * Judges header values and buffered body bytes by their text alone, keeping no state between
 * calls. Small helpers classify characters, trim blanks and fold case for the public checks. Input
 * that does not fit the expected form gets the negative answer, false or an empty string, rather
 * than an error.
 */
#include "ide/request_checks.h"

#include <cctype>

namespace oradel::ide {
namespace {

// The punctuation is what HTTP allows in a token. '/' and ';' are not in it, which is what ends
// the type and subtype in is_json_content_type. The cast matters because isalnum is undefined for
// negative char values.
bool is_tchar(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    switch (c) {
        case '!':
        case '#':
        case '$':
        case '%':
        case '&':
        case '\'':
        case '*':
        case '+':
        case '-':
        case '.':
        case '^':
        case '_':
        case '`':
        case '|':
        case '~':
            return true;
        default:
            return false;
    }
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool equals_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool is_json_content_type(std::string_view value) {
    // Bytes from 0x80 up fail either way: as negative numbers where char is signed, as values
    // above 0x7e where it is not.
    for (const char c : value)
        if (c != '\t' && (c < 0x20 || c > 0x7e)) return false;
    std::size_t i = 0;
    // Takes the longest token at i and moves i past it. "application/json; charset=utf-8" gives
    // "application", then "json" after the slash, leaving "; charset=utf-8", of which only the
    // leading ';' is checked.
    auto token = [&] {
        const std::size_t start = i;
        while (i < value.size() && is_tchar(value[i])) ++i;
        return value.substr(start, i - start);
    };
    const std::string_view type = token();
    if (type.empty() || i >= value.size() || value[i] != '/') return false;
    ++i;
    const std::string_view subtype = token();
    if (subtype.empty()) return false;
    const std::string_view rest = trim(value.substr(i));
    if (!rest.empty() && rest.front() != ';') return false;
    if (lower(type) != "application") return false;
    const std::string sub = lower(subtype);
    if (sub == "json") return true;
    // The last '+' counts, so "a+b+json" passes and "json+xml" does not.
    const auto plus = sub.rfind('+');
    return plus != std::string::npos && sub.substr(plus + 1) == "json";
}

bool header_has_token(std::string_view value, std::string_view token) {
    while (true) {
        const auto comma = value.find(',');
        // Without a comma, substr takes the whole remainder. "keep-alive, Upgrade" is compared as
        // "keep-alive", then as "Upgrade" with its blank trimmed.
        if (equals_ignore_case(trim(value.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) return false;
        value.remove_prefix(comma + 1);
    }
}

bool is_loopback_origin(std::string_view origin) {
    std::string o = lower(origin);
    std::string_view rest = o;
    if (rest.substr(0, 7) == "http://")
        rest.remove_prefix(7);
    else if (rest.substr(0, 8) == "https://")
        rest.remove_prefix(8);
    else
        return false;
    std::string_view host = rest;
    std::string_view port;
    // Brackets are handled first because an IPv6 address contains colons itself: "[::1]:8080"
    // splits into "[::1]" and ":8080". The port part keeps its colon so that the check below can
    // refuse "[::1]x".
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string_view::npos) return false;
        port = host.substr(close + 1);
        host = host.substr(0, close + 1);
    } else {
        const auto colon = host.find(':');
        if (colon != std::string_view::npos) {
            port = host.substr(colon);
            host = host.substr(0, colon);
        }
    }
    if (!port.empty()) {
        if (port.front() != ':' || port.size() == 1) return false;
        for (const char c : port.substr(1))
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

bool is_own_host_value(std::string_view host, std::uint16_t port) {
    const std::string suffix = ":" + std::to_string(port);
    // The size test demands a name before the port. The colon belongs to the suffix, so for port
    // 8080 "localhost:18080" does not match.
    if (host.size() <= suffix.size() || host.substr(host.size() - suffix.size()) != suffix) return false;
    const std::string_view name = host.substr(0, host.size() - suffix.size());
    return name == "127.0.0.1" || equals_ignore_case(name, "localhost");
}

bool in_chunked_trailer(std::string_view pending) {
    // The line break that closes the previous chunk's data may still be in front of the size line.
    if (pending.substr(0, 2) == "\r\n") pending.remove_prefix(2);
    std::size_t digits = 0;
    while (digits < pending.size() && pending[digits] == '0') ++digits;
    // A hex digit after the zeros means a real size: "0a" is 10 bytes, not the last chunk. Zeros
    // with nothing after them are undecided, as more digits may follow.
    if (digits == 0 || digits == pending.size() || std::isxdigit(static_cast<unsigned char>(pending[digits])))
        return false;
    const auto line_end = pending.find("\r\n", digits);
    return line_end != std::string_view::npos;
}

std::string presented_token(std::string_view header_value) {
    for (const char c : header_value)
        if (c != '\t' && (c < 32 || c > 126)) return {};
    return std::string(header_value);
}

bool constant_time_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Differences are gathered with OR and the loop never stops early, so once the lengths match
    // the time does not show which byte differed.
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace oradel::ide
