/*
 * Turns the bytes of a JSON text into numbers, strings and literals for the readers, and words
 * faults with the place they point at. Reads move one shared index, so a caller takes the opening
 * quote, the minus sign or a literal's first letter before handing over the rest. Numbers go from
 * parse_integer to parse_number and, with a fraction, an exponent or too many digits, on to
 * float_from_text, which converts the whole text from its start. The ignore functions check form
 * without building a value. Faults leave as a thrown Fault, whose position with_position turns
 * into line and column.
 */
#include "ide/rpc_lexer.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/type_wording.h"
#include "base/utf8.h"

namespace oradel::ide::rpc {
namespace {

// Debug form of a text in "string \"...\"" wording: quotes, backslashes and
// control characters escaped, everything printable kept.
std::string debug_quoted(const std::string& s) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < s.size()) {
        // utf8_decode_at also moves i past the character; nothing else in the loop does, so a
        // plain continue goes on to the next one.
        const std::uint32_t cp = base::utf8_decode_at(s, i);
        switch (cp) {
            case '\0':
                out += "\\0";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '"':
                out += "\\\"";
                continue;
            default:
                break;
        }
        const bool unprintable = cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || cp == 0xad || (cp >= 0x300 && cp < 0x370) ||
                                 (cp >= 0x200b && cp <= 0x200f) || (cp >= 0x2028 && cp <= 0x202e) ||
                                 (cp >= 0x2060 && cp <= 0x2064) || cp == 0xfeff;
        if (unprintable) {
            char hex[16];
            auto r = std::to_chars(hex, hex + sizeof hex, cp, 16);
            out += "\\u{";
            out.append(hex, r.ptr);
            out += '}';
        } else {
            base::utf8_append(out, cp);
        }
    }
    return out + "\"";
}

// Only the member that kind selects holds the number, so kind must be tested before one is read.
std::string number_wording(const Number& n) {
    switch (n.kind) {
        case Number::u64:
            return base::integer_wording(n.u);
        case Number::i64:
            return base::integer_wording(n.i);
        case Number::f64:
            break;
    }
    return base::float_wording(n.f);
}

}  // namespace

// A dot goes before a name or a question mark unless it comes first, while an index is attached
// directly. A fault while reading a key inside params therefore gives params.? as its location.
std::string JsonLexer::location() const {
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
            case Segment::key:
                out += s.name;
                break;
            case Segment::index:
                out += '[' + std::to_string(s.number) + ']';
                break;
            case Segment::unknown:
                out += '?';
                break;
        }
        first = false;
    }
    return out;
}

// Each byte is taken before it is compared, so the fault's column counts the wrong byte. What
// follows the literal is left to the caller's next separator check.
void JsonLexer::parse_ident(const char* rest) {
    for (const char* p = rest; *p; ++p) {
        const int c = next();
        if (c == -1) error("EOF while parsing a value");
        if (c != static_cast<unsigned char>(*p)) error("expected ident");
    }
}

// The number text runs from start to the reader's position once it is complete.
double JsonLexer::float_from_text(bool positive, std::size_t start) {
    // The slice includes a minus sign, so from_chars applies the sign itself; positive matters
    // only for the zero returned on underflow.
    const std::string_view text = in_.substr(start, i_ - start);
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars gives one error code for both cases and leaves value unchanged, so the decimal
    // order is estimated from the digits. 1e400 has one integer digit and exponent 400, order 401,
    // and faults; 0.001e-400 has two leading fraction zeros, order -402, and becomes zero.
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
                if (text[p] != '0')
                    seen_nonzero = true;
                else if (!seen_nonzero)
                    ++leading_fraction_zeros;
            }
        }
        long exp = 0;
        if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
            ++p;
            bool neg = false;
            if (p < text.size() && (text[p] == '+' || text[p] == '-')) neg = text[p++] == '-';
            // The cap applies at each step, so exp * 10 stays at or below a million and cannot
            // overflow long.
            for (; p < text.size() && is_digit(text[p]); ++p) exp = std::min(exp * 10 + (text[p] - '0'), 100000L);
            if (neg) exp = -exp;
        }
        order = (int_digits > 0 ? int_digits : -leading_fraction_zeros) + exp;
        if (order > 0) error("number out of range");
        return positive ? 0.0 : -0.0;
    }
    return value;
}

// Checks the exponent's digits, then hands the whole text to float_from_text; exp itself serves
// only the overflow test.
double JsonLexer::parse_exponent(bool positive, bool zero_significand, std::size_t start) {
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
        // Tests before multiplying whether the next digit would pass 2147483647: at 214748364 a 7
        // still fits and an 8 does not. Past the limit no conversion is needed: 1e9999999999
        // faults, while 0e9999999999 and 1e-9999999999 read as zero.
        if (exp >= max / 10 && (exp > max / 10 || digit > max % 10)) {
            if (!zero_significand && positive_exp) error("number out of range");
            while (is_digit(peek())) eat();
            return positive ? 0.0 : -0.0;
        }
        exp = exp * 10 + digit;
    }
    return float_from_text(positive, start);
}

double JsonLexer::parse_decimal(bool positive, std::size_t start) {
    eat();
    bool any_digit = false;
    bool nonzero = false;
    // The significand's value only matters for a huge exponent: zero or not.
    for (std::size_t p = start; p < i_; ++p)
        if (in_[p] >= '1' && in_[p] <= '9') nonzero = true;
    while (is_digit(peek())) {
        // Digits after the point count as well: 0.5e9999999999 must fault although its integer
        // part is zero.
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

// Reached when the integer digits do not fit 64 bits, so the significand cannot be zero and
// parse_exponent is told so. The remaining digits are only passed over; the value comes from the
// text.
double JsonLexer::parse_long_integer(bool positive, std::size_t start) {
    while (is_digit(peek())) eat();
    if (peek() == '.') return parse_decimal(positive, start);
    if (peek() == 'e' || peek() == 'E') return parse_exponent(positive, false, start);
    return float_from_text(positive, start);
}

Number JsonLexer::parse_number(bool positive, std::uint64_t significand, std::size_t start) {
    const int c = peek();
    if (c == '.') return Number{Number::f64, 0, 0, parse_decimal(positive, start)};
    if (c == 'e' || c == 'E') return Number{Number::f64, 0, 0, parse_exponent(positive, significand == 0, start)};
    if (positive) return Number{Number::u64, significand, 0, 0};
    // Unsigned wraparound followed by the cast gives the negative value: 5 becomes -5, and
    // 9223372036854775808 becomes the smallest int64. The result is not negative for 0 and for
    // magnitudes above that; both become doubles, which keeps the sign of -0.
    const auto neg = static_cast<std::int64_t>(0 - significand);
    if (neg >= 0) return Number{Number::f64, 0, 0, -static_cast<double>(significand)};
    return Number{Number::i64, 0, neg, 0};
}

// The caller has taken the minus sign, if there was one, and passes its position as start; the
// first digit is still unread.
Number JsonLexer::parse_integer(bool positive, std::size_t start) {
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
        // 18446744073709551615 still fits and stays exact; 18446744073709551616 takes the double
        // path. The digit has not been taken yet, so parse_long_integer begins on it.
        if (significand >= max / 10 && (significand > max / 10 || digit > max % 10))
            return Number{Number::f64, 0, 0, parse_long_integer(positive, start)};
        eat();
        significand = significand * 10 + digit;
    }
    return parse_number(positive, significand, start);
}

std::uint16_t JsonLexer::decode_hex_escape() {
    // With fewer than four bytes left the index jumps to the end, so the fault points there even
    // if a remaining byte is no hex digit.
    if (i_ + 4 > in_.size()) {
        i_ = in_.size();
        error("EOF while parsing a string");
    }
    std::uint16_t n = 0;
    for (int k = 0; k < 4; ++k) {
        const char c = in_[i_++];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            error("invalid escape");
        // Each digit shifts the earlier ones up by four bits: 00e9 gives 14 * 16 + 9 = 233.
        n = static_cast<std::uint16_t>((n << 4) + v);
    }
    return n;
}

void JsonLexer::parse_escape(std::string& out) {
    const int c = next();
    switch (c) {
        case -1:
            error("EOF while parsing a string");
        case '"':
            out += '"';
            return;
        case '\\':
            out += '\\';
            return;
        case '/':
            out += '/';
            return;
        case 'b':
            out += '\b';
            return;
        case 'f':
            out += '\f';
            return;
        case 'n':
            out += '\n';
            return;
        case 'r':
            out += '\r';
            return;
        case 't':
            out += '\t';
            return;
        case 'u':
            break;
        default:
            error("invalid escape");
    }
    const std::uint16_t n1 = decode_hex_escape();
    if (n1 >= 0xDC00 && n1 <= 0xDFFF) error("lone leading surrogate in hex escape");
    if (n1 < 0xD800 || n1 > 0xDBFF) {
        base::utf8_append(out, n1);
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
    // Each half carries ten bits: d83d and de00 give 0x3d << 10 | 0x200 = 0xf600, and adding
    // 0x10000 gives U+1F600.
    base::utf8_append(out, ((static_cast<std::uint32_t>(n1 - 0xD800) << 10) | (n2 - 0xDC00u)) + 0x10000u);
}

// Entered after the opening quote. It appends to out, so a caller that reuses a string must clear
// it first. Plain runs are copied in one piece, with decoded escapes between them; start marks
// where the current run began.
void JsonLexer::parse_str(std::string& out) {
    std::size_t start = i_;
    for (;;) {
        while (i_ < in_.size()) {
            // The cast keeps bytes of 0x80 and above out of the control range where char is
            // signed.
            const auto c = static_cast<unsigned char>(in_[i_]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++i_;
        }
        if (i_ == in_.size()) error("EOF while parsing a string");
        const char c = in_[i_];
        if (c == '"') {
            out.append(in_.substr(start, i_ - start));
            ++i_;
            // Checked over the whole text once it is complete, so the fault points just past the
            // closing quote and not at the bad byte.
            if (!base::utf8_valid(out)) error("invalid unicode code point");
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

// Checks an escape's form only. Unlike parse_escape it does not pair surrogates, since no text is
// produced.
void JsonLexer::ignore_escape() {
    const int c = next();
    switch (c) {
        case -1:
            error("EOF while parsing a string");
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            return;
        case 'u':
            decode_hex_escape();
            return;
        default:
            error("invalid escape");
    }
}

void JsonLexer::ignore_str() {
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

// Checks the grammar without converting, so 1e999 passes here although parse_integer would fault
// it as out of range. A minus sign has been taken already and the first digit has not.
void JsonLexer::ignore_number() {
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

// first belongs to the caller and must start true for each bracket; once it is false, a comma is
// required. For [1,2] the calls stop on 1, then pass the comma and stop on 2, then see the bracket
// and answer false.
bool JsonLexer::next_element(bool& first, char close, bool strict) {
    const bool list = close == ']';
    int c = skip_ws();
    if (c == close) return false;
    if (c == ',' && !first) {
        eat();
        c = skip_ws();
    } else if (c == -1) {
        peek_error(list ? "EOF while parsing a list" : "EOF while parsing an object");
    } else if (first) {
        // A comma before the first element also lands here; it stays unread, and the element's own
        // reading faults on it.
        first = false;
    } else {
        peek_error(list ? "expected `,` or `]`" : "expected `,` or `}`");
    }
    if (strict && c == close) peek_error("trailing comma");
    if (strict && c == -1) peek_error("EOF while parsing a value");
    return true;
}

// Scalars are read in full so the message can quote them, which means a broken one such as nul
// raises a syntax fault instead. A list or map is only named, and its bracket stays unread. Each
// case ends in a throw, so none falls through.
void JsonLexer::peek_invalid_type(const char* expected) {
    const std::size_t start = i_;
    switch (peek()) {
        case 'n':
            eat();
            parse_ident("ull");
            invalid_type("null", expected);
        case 't':
            eat();
            parse_ident("rue");
            invalid_type("boolean `true`", expected);
        case 'f':
            eat();
            parse_ident("alse");
            invalid_type("boolean `false`", expected);
        case '-':
            eat();
            invalid_type(number_wording(parse_integer(false, start)), expected);
        case '"': {
            eat();
            std::string s;
            parse_str(s);
            invalid_type("string " + debug_quoted(s), expected);
        }
        case '[':
            invalid_type("sequence", expected);
        case '{':
            invalid_type("map", expected);
        default:
            if (is_digit(peek())) invalid_type(number_wording(parse_integer(true, start)), expected);
            peek_error("expected value");
    }
}

std::string with_position(std::string_view in, const Fault& fault) {
    const std::size_t at = std::min(fault.position, in.size());
    const std::string_view before = in.substr(0, at);
    const std::size_t last_newline = before.rfind('\n');
    const std::size_t line_start = last_newline == std::string_view::npos ? 0 : last_newline + 1;
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(before.begin(), before.begin() + line_start, '\n'));
    std::string text = fault.location.empty() ? std::string() : fault.location + ": ";
    text += fault.message;
    text += " at line " + std::to_string(line) + " column " + std::to_string(at - line_start);
    return text;
}

}  // namespace oradel::ide::rpc
