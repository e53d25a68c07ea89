#pragma once
// The JSON lexer under the request readers: position, faults with their
// location, literals, numbers and strings as the readers' wording wants them,
// and the separators between the elements of a list or an object.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/type_wording.h"
#include "ide/rpc_request.h"

namespace oradel::ide::rpc {

// Thrown inside the readers only; turned into a RequestReadError at the boundary.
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

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

class JsonLexer {
public:
    JsonLexer(std::string_view in, bool with_location) : in_(in), with_location_(with_location) {}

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
    std::size_t position() const { return i_; }

    // Where the reader stands in the record ("params.a[2]"), kept by the readers.
    std::vector<Segment>& path() { return path_; }
    std::string location() const;
    [[noreturn]] void syntax_at(std::string message, std::size_t position) const {
        throw Fault{RequestReadError::Category::malformed, std::move(message), position, location()};
    }
    [[noreturn]] void error(const char* message) const { syntax_at(message, i_); }
    [[noreturn]] void peek_error(const char* message) const { syntax_at(message, std::min(i_ + 1, in_.size())); }
    [[noreturn]] void invalid_type(const std::string& found, const char* expected) const {
        throw Fault{RequestReadError::Category::mismatch, base::invalid_type_text(found, expected), i_, location()};
    }
    // The value ahead has the wrong type: read it for its wording, then fault.
    [[noreturn]] void peek_invalid_type(const char* expected);

    void parse_ident(const char* rest);
    Number parse_integer(bool positive, std::size_t start);
    void parse_str(std::string& out);
    void ignore_str();
    void ignore_number();

    // Before each element of a list (close ']') or an object (close '}'):
    // false at the closing bracket, which is left unread; otherwise the comma
    // is taken and the lexer stands on the element. A strict reader also
    // faults on a trailing comma and on the end of input after a comma; the
    // skipper leaves both to the element's own reading.
    bool next_element(bool& first, char close, bool strict = true);

private:
    std::string_view in_;
    std::size_t i_ = 0;
    bool with_location_;
    std::vector<Segment> path_;

    Number parse_number(bool positive, std::uint64_t significand, std::size_t start);
    double parse_long_integer(bool positive, std::size_t start);
    double parse_decimal(bool positive, std::size_t start);
    double parse_exponent(bool positive, bool zero_significand, std::size_t start);
    double float_from_text(bool positive, std::size_t start);
    void parse_escape(std::string& out);
    std::uint16_t decode_hex_escape();
    void ignore_escape();
};

// The fault's text with the line and column it points at.
std::string with_position(std::string_view in, const Fault& fault);

}  // namespace oradel::ide::rpc
