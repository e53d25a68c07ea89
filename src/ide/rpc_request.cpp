#include "ide/rpc_request.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/type_wording.h"
#include "ide/utf8.h"

namespace oradel::ide {
namespace {

// Thrown inside the reader only; turned into a RequestReadError at the boundary.
struct Fault {
    RequestReadError::Category category;
    std::string message;
    std::size_t position;  // byte index the line/column is computed from
    std::string location;  // "" when the fault belongs to the record as a whole
};

struct Segment {
    enum Kind { key, index, unknown } kind;
    std::string name;
    std::size_t number = 0;
};

struct Number {
    enum Kind { u64, i64, f64 } kind;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
};

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Debug form of a text in "string \"...\"" wording: quotes, backslashes and
// control characters escaped, everything printable kept.
std::string debug_quoted(const std::string& s) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < s.size()) {
        const std::uint32_t cp = utf8_decode_at(s, i);
        switch (cp) {
            case '\0': out += "\\0"; continue;
            case '\t': out += "\\t"; continue;
            case '\r': out += "\\r"; continue;
            case '\n': out += "\\n"; continue;
            case '\\': out += "\\\\"; continue;
            case '"': out += "\\\""; continue;
            default: break;
        }
        const bool unprintable = cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || cp == 0xad ||
                                 (cp >= 0x300 && cp < 0x370) || (cp >= 0x200b && cp <= 0x200f) ||
                                 (cp >= 0x2028 && cp <= 0x202e) || (cp >= 0x2060 && cp <= 0x2064) ||
                                 cp == 0xfeff;
        if (unprintable) {
            char hex[16];
            auto r = std::to_chars(hex, hex + sizeof hex, cp, 16);
            out += "\\u{";
            out.append(hex, r.ptr);
            out += '}';
        } else {
            utf8_append(out, cp);
        }
    }
    return out + "\"";
}

std::string number_wording(const Number& n) {
    switch (n.kind) {
        case Number::u64: return base::integer_wording(n.u);
        case Number::i64: return base::integer_wording(n.i);
        case Number::f64: break;
    }
    return base::float_wording(n.f);
}

class Reader {
public:
    Reader(std::string_view in, bool with_location) : in_(in), with_location_(with_location) {}

    JsonRpcRequest read_request();
    void expect_end();

private:
    std::string_view in_;
    std::size_t i_ = 0;
    int remaining_depth_ = 128;
    bool with_location_;
    std::vector<Segment> path_;
    std::vector<char> skip_stack_;

    int peek() const { return i_ < in_.size() ? static_cast<unsigned char>(in_[i_]) : -1; }
    void eat() { ++i_; }
    int next() { return i_ < in_.size() ? static_cast<unsigned char>(in_[i_++]) : -1; }
    int skip_ws() {
        while (i_ < in_.size()) {
            const char c = in_[i_];
            if (c != ' ' && c != '\n' && c != '\t' && c != '\r') break;
            ++i_;
        }
        return peek();
    }

    std::string location() const;
    [[noreturn]] void syntax_at(std::string message, std::size_t position) const {
        throw Fault{RequestReadError::Category::malformed, std::move(message), position, location()};
    }
    [[noreturn]] void error(const char* message) const { syntax_at(message, i_); }
    [[noreturn]] void peek_error(const char* message) const {
        syntax_at(message, std::min(i_ + 1, in_.size()));
    }
    [[noreturn]] void invalid_type(const std::string& found, const char* expected) const {
        throw Fault{RequestReadError::Category::mismatch,
                    base::invalid_type_text(found, expected), i_, location()};
    }
    void enter_nested() {
        if (--remaining_depth_ == 0) peek_error("recursion limit exceeded");
    }
    void leave_nested() { ++remaining_depth_; }

    // A fault of the whole record: the reader first finishes its closing bracket
    // as the record reader does, then reports where it stands.
    [[noreturn]] void record_fault(std::string message, bool in_array);

    void parse_ident(const char* rest);
    Number parse_integer(bool positive, std::size_t start);
    Number parse_number(bool positive, std::uint64_t significand, std::size_t start);
    double parse_long_integer(bool positive, std::size_t start);
    double parse_decimal(bool positive, std::size_t start);
    double parse_exponent(bool positive, bool zero_significand, std::size_t start);
    double float_from_text(bool positive, std::size_t start);

    void parse_str(std::string& out);
    void parse_escape(std::string& out);
    std::uint16_t decode_hex_escape();
    void ignore_str();
    void ignore_escape();
    void ignore_number();
    void ignore_value();

    [[noreturn]] void peek_invalid_type(const char* expected);
    std::string read_string_value(const char* expected);
    std::optional<std::string> read_optional_string();
    nlohmann::json read_value();
    bool read_key(bool& first, std::string& key);
    void read_colon();
    void end_seq();
    void end_map();

    void read_field(int field, JsonRpcRequest& request);
};

std::string Reader::location() const {
    if (!with_location_) return {};
    bool only_unknown = true;
    for (const auto& s : path_)
        if (s.kind != Segment::unknown) only_unknown = false;
    if (only_unknown) return {};
    std::string out;
    bool first = true;
    for (const auto& s : path_) {
        if (s.kind != Segment::index && !first) out += '.';
        switch (s.kind) {
            case Segment::key: out += s.name; break;
            case Segment::index: out += '[' + std::to_string(s.number) + ']'; break;
            case Segment::unknown: out += '?'; break;
        }
        first = false;
    }
    return out;
}

void Reader::record_fault(std::string message, bool in_array) {
    const int c = skip_ws();
    if (in_array) {
        if (c == ']') {
            eat();
        } else if (c == ',') {
            eat();
            skip_ws();
        }
    } else if (c == '}') {
        eat();
    }
    throw Fault{RequestReadError::Category::mismatch, std::move(message), i_, {}};
}

void Reader::parse_ident(const char* rest) {
    for (const char* p = rest; *p; ++p) {
        const int c = next();
        if (c == -1) error("EOF while parsing a value");
        if (c != static_cast<unsigned char>(*p)) error("expected ident");
    }
}

// The number text runs from start to the reader's position once it is complete.
double Reader::float_from_text(bool positive, std::size_t start) {
    const std::string_view text = in_.substr(start, i_ - start);
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow is a fault; underflow reads as zero.
        long order = 0;
        std::size_t p = text[0] == '-' ? 1 : 0;
        bool seen_nonzero = false;
        long int_digits = 0, leading_fraction_zeros = 0;
        for (; p < text.size() && is_digit(text[p]); ++p) {
            if (text[p] != '0') seen_nonzero = true;
            if (seen_nonzero) ++int_digits;
        }
        if (p < text.size() && text[p] == '.') {
            for (++p; p < text.size() && is_digit(text[p]); ++p) {
                if (text[p] != '0') seen_nonzero = true;
                else if (!seen_nonzero) ++leading_fraction_zeros;
            }
        }
        long exp = 0;
        if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
            ++p;
            bool neg = false;
            if (p < text.size() && (text[p] == '+' || text[p] == '-')) neg = text[p++] == '-';
            for (; p < text.size() && is_digit(text[p]); ++p)
                exp = std::min(exp * 10 + (text[p] - '0'), 100000L);
            if (neg) exp = -exp;
        }
        order = (int_digits > 0 ? int_digits : -leading_fraction_zeros) + exp;
        if (order > 0) error("number out of range");
        return positive ? 0.0 : -0.0;
    }
    return value;
}

double Reader::parse_exponent(bool positive, bool zero_significand, std::size_t start) {
    eat();
    bool positive_exp = true;
    if (peek() == '+') {
        eat();
    } else if (peek() == '-') {
        eat();
        positive_exp = false;
    }
    const int c = next();
    if (c == -1) error("EOF while parsing a value");
    if (!is_digit(c)) error("invalid number");
    std::int32_t exp = c - '0';
    while (is_digit(peek())) {
        const int digit = peek() - '0';
        eat();
        constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
        if (exp >= max / 10 && (exp > max / 10 || digit > max % 10)) {
            if (!zero_significand && positive_exp) error("number out of range");
            while (is_digit(peek())) eat();
            return positive ? 0.0 : -0.0;
        }
        exp = exp * 10 + digit;
    }
    return float_from_text(positive, start);
}

double Reader::parse_decimal(bool positive, std::size_t start) {
    eat();
    bool any_digit = false;
    bool nonzero = false;
    // The significand's value only matters for a huge exponent: zero or not.
    for (std::size_t p = start; p < i_; ++p)
        if (in_[p] >= '1' && in_[p] <= '9') nonzero = true;
    while (is_digit(peek())) {
        if (peek() != '0') nonzero = true;
        eat();
        any_digit = true;
    }
    if (!any_digit) {
        if (peek() != -1) peek_error("invalid number");
        peek_error("EOF while parsing a value");
    }
    if (peek() == 'e' || peek() == 'E') return parse_exponent(positive, !nonzero, start);
    return float_from_text(positive, start);
}

double Reader::parse_long_integer(bool positive, std::size_t start) {
    while (is_digit(peek())) eat();
    if (peek() == '.') return parse_decimal(positive, start);
    if (peek() == 'e' || peek() == 'E') return parse_exponent(positive, false, start);
    return float_from_text(positive, start);
}

Number Reader::parse_number(bool positive, std::uint64_t significand, std::size_t start) {
    const int c = peek();
    if (c == '.') return Number{Number::f64, 0, 0, parse_decimal(positive, start)};
    if (c == 'e' || c == 'E') return Number{Number::f64, 0, 0, parse_exponent(positive, significand == 0, start)};
    if (positive) return Number{Number::u64, significand, 0, 0};
    const auto neg = static_cast<std::int64_t>(0 - significand);
    if (neg >= 0) return Number{Number::f64, 0, 0, -static_cast<double>(significand)};
    return Number{Number::i64, 0, neg, 0};
}

Number Reader::parse_integer(bool positive, std::size_t start) {
    const int c = next();
    if (c == -1) error("EOF while parsing a value");
    if (c == '0') {
        if (is_digit(peek())) peek_error("invalid number");
        return parse_number(positive, 0, start);
    }
    if (c < '1' || c > '9') error("invalid number");
    std::uint64_t significand = static_cast<std::uint64_t>(c - '0');
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    while (is_digit(peek())) {
        const auto digit = static_cast<std::uint64_t>(peek() - '0');
        if (significand >= max / 10 && (significand > max / 10 || digit > max % 10))
            return Number{Number::f64, 0, 0, parse_long_integer(positive, start)};
        eat();
        significand = significand * 10 + digit;
    }
    return parse_number(positive, significand, start);
}

std::uint16_t Reader::decode_hex_escape() {
    if (i_ + 4 > in_.size()) {
        i_ = in_.size();
        error("EOF while parsing a string");
    }
    std::uint16_t n = 0;
    for (int k = 0; k < 4; ++k) {
        const char c = in_[i_++];
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else error("invalid escape");
        n = static_cast<std::uint16_t>((n << 4) + v);
    }
    return n;
}

void Reader::parse_escape(std::string& out) {
    const int c = next();
    switch (c) {
        case -1: error("EOF while parsing a string");
        case '"': out += '"'; return;
        case '\\': out += '\\'; return;
        case '/': out += '/'; return;
        case 'b': out += '\b'; return;
        case 'f': out += '\f'; return;
        case 'n': out += '\n'; return;
        case 'r': out += '\r'; return;
        case 't': out += '\t'; return;
        case 'u': break;
        default: error("invalid escape");
    }
    const std::uint16_t n1 = decode_hex_escape();
    if (n1 >= 0xDC00 && n1 <= 0xDFFF) error("lone leading surrogate in hex escape");
    if (n1 < 0xD800 || n1 > 0xDBFF) {
        utf8_append(out, n1);
        return;
    }
    for (const char expected : {'\\', 'u'}) {
        const int p = peek();
        if (p == -1) error("EOF while parsing a string");
        eat();
        if (p != expected) error("unexpected end of hex escape");
    }
    const std::uint16_t n2 = decode_hex_escape();
    if (n2 < 0xDC00 || n2 > 0xDFFF) error("lone leading surrogate in hex escape");
    utf8_append(out, ((static_cast<std::uint32_t>(n1 - 0xD800) << 10) | (n2 - 0xDC00u)) + 0x10000u);
}

void Reader::parse_str(std::string& out) {
    std::size_t start = i_;
    for (;;) {
        while (i_ < in_.size()) {
            const auto c = static_cast<unsigned char>(in_[i_]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++i_;
        }
        if (i_ == in_.size()) error("EOF while parsing a string");
        const char c = in_[i_];
        if (c == '"') {
            out.append(in_.substr(start, i_ - start));
            ++i_;
            if (!utf8_valid(out)) error("invalid unicode code point");
            return;
        }
        if (c == '\\') {
            out.append(in_.substr(start, i_ - start));
            ++i_;
            parse_escape(out);
            start = i_;
            continue;
        }
        ++i_;
        error("control character (\\u0000-\\u001F) found while parsing a string");
    }
}

void Reader::ignore_escape() {
    const int c = next();
    switch (c) {
        case -1: error("EOF while parsing a string");
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': return;
        case 'u': decode_hex_escape(); return;
        default: error("invalid escape");
    }
}

void Reader::ignore_str() {
    for (;;) {
        while (i_ < in_.size()) {
            const auto c = static_cast<unsigned char>(in_[i_]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++i_;
        }
        if (i_ == in_.size()) error("EOF while parsing a string");
        if (in_[i_] == '"') {
            ++i_;
            return;
        }
        if (in_[i_] == '\\') {
            ++i_;
            ignore_escape();
            continue;
        }
        error("control character (\\u0000-\\u001F) found while parsing a string");
    }
}

void Reader::ignore_number() {
    const int c = i_ < in_.size() ? next() : 0;
    if (c == '0') {
        if (is_digit(peek())) peek_error("invalid number");
    } else if (c >= '1' && c <= '9') {
        while (is_digit(peek())) eat();
    } else {
        error("invalid number");
    }
    if (peek() == '.') {
        eat();
        bool any = false;
        while (is_digit(peek())) {
            eat();
            any = true;
        }
        if (!any) peek_error("invalid number");
    }
    if (peek() == 'e' || peek() == 'E') {
        eat();
        if (peek() == '+' || peek() == '-') eat();
        const int d = i_ < in_.size() ? next() : 0;
        if (!is_digit(d)) error("invalid number");
        while (is_digit(peek())) eat();
    }
}

// Skips a well-formed value of any depth with a heap stack of open brackets,
// so no input can exhaust the call stack.
void Reader::ignore_value() {
    auto& stack = skip_stack_;
    stack.clear();
    for (;;) {
        const int c = skip_ws();
        bool opened = false;
        char frame = 0;
        switch (c) {
            case -1: peek_error("EOF while parsing a value");
            case 'n': eat(); parse_ident("ull"); break;
            case 't': eat(); parse_ident("rue"); break;
            case 'f': eat(); parse_ident("alse"); break;
            case '-': eat(); ignore_number(); break;
            case '"': eat(); ignore_str(); break;
            case '[':
            case '{':
                eat();
                opened = true;
                frame = static_cast<char>(c);
                break;
            default:
                if (is_digit(c)) {
                    ignore_number();
                    break;
                }
                peek_error("expected value");
        }
        bool accept_comma;
        if (opened) {
            accept_comma = false;
        } else {
            if (stack.empty()) return;
            frame = stack.back();
            stack.pop_back();
            accept_comma = true;
        }
        for (;;) {
            const int p = skip_ws();
            if (p == ',' && accept_comma) {
                eat();
                break;
            }
            const bool closes = (p == ']' && frame == '[') || (p == '}' && frame == '{');
            if (!closes) {
                if (p == -1)
                    peek_error(frame == '[' ? "EOF while parsing a list" : "EOF while parsing an object");
                if (accept_comma) peek_error(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
                break;
            }
            eat();
            if (stack.empty()) return;
            frame = stack.back();
            stack.pop_back();
            accept_comma = true;
        }
        if (frame == '{') {
            const int q = skip_ws();
            if (q == -1) peek_error("EOF while parsing an object");
            if (q != '"') peek_error("key must be a string");
            eat();
            ignore_str();
            const int colon = skip_ws();
            if (colon == -1) peek_error("EOF while parsing an object");
            if (colon != ':') peek_error("expected `:`");
            eat();
        }
        stack.push_back(frame);
    }
}

void Reader::peek_invalid_type(const char* expected) {
    const std::size_t start = i_;
    switch (peek()) {
        case 'n': eat(); parse_ident("ull"); invalid_type("null", expected);
        case 't': eat(); parse_ident("rue"); invalid_type("boolean `true`", expected);
        case 'f': eat(); parse_ident("alse"); invalid_type("boolean `false`", expected);
        case '-': eat(); invalid_type(number_wording(parse_integer(false, start)), expected);
        case '"': {
            eat();
            std::string s;
            parse_str(s);
            invalid_type("string " + debug_quoted(s), expected);
        }
        case '[': invalid_type("sequence", expected);
        case '{': invalid_type("map", expected);
        default:
            if (is_digit(peek())) invalid_type(number_wording(parse_integer(true, start)), expected);
            peek_error("expected value");
    }
}

std::string Reader::read_string_value(const char* expected) {
    const int c = skip_ws();
    if (c == -1) peek_error("EOF while parsing a value");
    if (c != '"') peek_invalid_type(expected);
    eat();
    std::string s;
    parse_str(s);
    return s;
}

std::optional<std::string> Reader::read_optional_string() {
    if (skip_ws() == 'n') {
        eat();
        parse_ident("ull");
        return std::nullopt;
    }
    return read_string_value("a string");
}

// Reads the next key of an object, or answers false at its closing brace (which
// is left for end_map). Faults here have no key of their own yet.
bool Reader::read_key(bool& first, std::string& key) {
    path_.push_back(Segment{Segment::unknown, {}, 0});
    int c = skip_ws();
    if (c == '}') {
        path_.pop_back();
        return false;
    }
    if (c == ',' && !first) {
        eat();
        c = skip_ws();
    } else if (c == -1) {
        peek_error("EOF while parsing an object");
    } else if (first) {
        first = false;
    } else {
        peek_error("expected `,` or `}`");
    }
    if (c == '}') peek_error("trailing comma");
    if (c == -1) peek_error("EOF while parsing a value");
    if (c != '"') peek_error("key must be a string");
    eat();
    key.clear();
    parse_str(key);
    path_.pop_back();
    return true;
}

void Reader::read_colon() {
    const int c = skip_ws();
    if (c == ':') {
        eat();
        return;
    }
    if (c == -1) peek_error("EOF while parsing an object");
    peek_error("expected `:`");
}

void Reader::end_seq() {
    const int c = skip_ws();
    if (c == ']') {
        eat();
        return;
    }
    if (c == ',') {
        eat();
        if (skip_ws() == ']') peek_error("trailing comma");
        peek_error("trailing characters");
    }
    if (c == -1) peek_error("EOF while parsing a list");
    peek_error("trailing characters");
}

void Reader::end_map() {
    const int c = skip_ws();
    if (c == '}') {
        eat();
        return;
    }
    if (c == ',') peek_error("trailing comma");
    if (c == -1) peek_error("EOF while parsing an object");
    peek_error("trailing characters");
}

nlohmann::json Reader::read_value() {
    const int c = skip_ws();
    const std::size_t start = i_;
    switch (c) {
        case -1: peek_error("EOF while parsing a value");
        case 'n': eat(); parse_ident("ull"); return nullptr;
        case 't': eat(); parse_ident("rue"); return true;
        case 'f': eat(); parse_ident("alse"); return false;
        case '"': {
            eat();
            std::string s;
            parse_str(s);
            return s;
        }
        case '[': {
            enter_nested();
            eat();
            auto array = nlohmann::json::array();
            bool first = true;
            for (std::size_t index = 0;; ++index) {
                int p = skip_ws();
                if (p == ']') break;
                if (p == ',' && !first) {
                    eat();
                    p = skip_ws();
                } else if (p == -1) {
                    peek_error("EOF while parsing a list");
                } else if (first) {
                    first = false;
                } else {
                    peek_error("expected `,` or `]`");
                }
                if (p == ']') peek_error("trailing comma");
                if (p == -1) peek_error("EOF while parsing a value");
                path_.push_back(Segment{Segment::index, {}, index});
                array.push_back(read_value());
                path_.pop_back();
            }
            end_seq();
            leave_nested();
            return array;
        }
        case '{': {
            enter_nested();
            eat();
            auto object = nlohmann::json::object();
            bool first = true;
            std::string key;
            while (read_key(first, key)) {
                read_colon();
                path_.push_back(Segment{Segment::key, key, 0});
                object[key] = read_value();
                path_.pop_back();
            }
            end_map();
            leave_nested();
            return object;
        }
        default: break;
    }
    if (c == '-') {
        eat();
    } else if (!is_digit(c)) {
        peek_error("expected value");
    }
    const Number n = parse_integer(c != '-', start);
    switch (n.kind) {
        case Number::u64: return n.u;
        case Number::i64: return n.i;
        case Number::f64: break;
    }
    return n.f;
}

enum Field { f_jsonrpc, f_id, f_method, f_params };
constexpr const char* kFieldNames[] = {"jsonrpc", "id", "method", "params"};

void Reader::read_field(int field, JsonRpcRequest& request) {
    switch (field) {
        case f_jsonrpc: request.jsonrpc = read_optional_string(); break;
        case f_id:
            if (skip_ws() == 'n') {
                eat();
                parse_ident("ull");
                request.id.reset();
            } else {
                request.id = read_value();
            }
            break;
        case f_method: request.method = read_string_value("a string"); break;
        case f_params: request.params = read_value(); break;
        default: ignore_value(); break;
    }
}

JsonRpcRequest Reader::read_request() {
    JsonRpcRequest request;
    const int c = skip_ws();
    if (c == -1) peek_error("EOF while parsing a value");
    if (c == '{') {
        enter_nested();
        eat();
        bool seen[4] = {false, false, false, false};
        bool first = true;
        std::string key;
        while (read_key(first, key)) {
            int field = -1;
            for (int f = 0; f < 4; ++f)
                if (key == kFieldNames[f]) field = f;
            if (field >= 0) {
                if (seen[field]) record_fault(std::string("duplicate field `") + kFieldNames[field] + "`", false);
                seen[field] = true;
            }
            read_colon();
            path_.push_back(Segment{Segment::key, key, 0});
            read_field(field, request);
            path_.pop_back();
        }
        if (!seen[f_method]) record_fault("missing field `method`", false);
        end_map();
        leave_nested();
        return request;
    }
    if (c == '[') {
        enter_nested();
        eat();
        bool first = true;
        for (int field = 0; field < 4; ++field) {
            int p = skip_ws();
            bool present = true;
            if (p == ']') {
                present = false;
            } else if (p == ',' && !first) {
                eat();
                p = skip_ws();
                if (p == ']') peek_error("trailing comma");
                if (p == -1) peek_error("EOF while parsing a value");
            } else if (p == -1) {
                peek_error("EOF while parsing a list");
            } else if (first) {
                first = false;
            } else {
                peek_error("expected `,` or `]`");
            }
            if (!present) {
                if (field < f_params)
                    record_fault("invalid length " + std::to_string(field) +
                                     ", expected struct JsonRpcRequest with 4 elements",
                                 true);
                break;
            }
            path_.push_back(Segment{Segment::index, {}, static_cast<std::size_t>(field)});
            read_field(field, request);
            path_.pop_back();
        }
        end_seq();
        leave_nested();
        return request;
    }
    peek_invalid_type("struct JsonRpcRequest");
}

void Reader::expect_end() {
    if (skip_ws() != -1) peek_error("trailing characters");
}

std::string with_position(std::string_view in, const Fault& fault) {
    const std::size_t at = std::min(fault.position, in.size());
    const std::string_view before = in.substr(0, at);
    const std::size_t last_newline = before.rfind('\n');
    const std::size_t line_start = last_newline == std::string_view::npos ? 0 : last_newline + 1;
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.begin() + line_start, '\n'));
    std::string text = fault.location.empty() ? std::string() : fault.location + ": ";
    text += fault.message;
    text += " at line " + std::to_string(line) + " column " + std::to_string(at - line_start);
    return text;
}

RequestReadResult read(std::string_view in, bool whole_text) {
    Reader reader(in, !whole_text);
    try {
        JsonRpcRequest request = reader.read_request();
        if (whole_text) reader.expect_end();
        return request;
    } catch (const Fault& fault) {
        return RequestReadError{fault.category, with_position(in, fault)};
    }
}

}  // namespace

RequestReadResult json_rpc_request_deserialize(std::string_view body) { return read(body, false); }

RequestReadResult json_rpc_request_from_str(std::string_view text) { return read(text, true); }

}  // namespace oradel::ide
