/*
 * Reads a JSON-RPC request from text into a JsonRpcRequest, or into an error with a category and
 * wording. read_request takes the fields by name from an object or by position from an array, and
 * read_field stores each one. Nested values are built recursively, with a depth counter bounding
 * the recursion and a path segment pushed and popped around each value so that a fault can tell
 * where it happened. Faults are thrown from wherever they occur and end in read, which turns them
 * into the error result.
 */
#include "ide/rpc_request.h"

#include "ide/rpc_lexer.h"
#include "ide/rpc_value_skipper.h"

namespace oradel::ide {
namespace {

using namespace rpc;

// The request record over the lexer: its four fields by name or by position,
// and the JSON values of "id" and "params".
class RecordReader : JsonLexer {
public:
    RecordReader(std::string_view in, bool with_location) : JsonLexer(in, with_location) {}

    JsonRpcRequest read_request();
    void expect_end();

private:
    // Bounds the recursion of read_value. The bracket that brings the counter to 0 is refused, so
    // 127 levels may be open together: the record itself and 126 inside it.
    int remaining_depth_ = 128;

    void enter_nested() {
        if (--remaining_depth_ == 0) peek_error("recursion limit exceeded");
    }
    void leave_nested() { ++remaining_depth_; }

    // A fault of the whole record: the reader first finishes its closing bracket
    // as the record reader does, then reports where it stands.
    [[noreturn]] void record_fault(std::string message, bool in_array);

    std::string read_string_value(const char* expected);
    std::optional<std::string> read_optional_string();
    nlohmann::json read_value();
    bool read_key(bool& first, std::string& key);
    void read_colon();
    void end_seq();
    void end_map();

    void read_field(int field, JsonRpcRequest& request);
};

// The location is left empty, so the text gets no path prefix. At the end of the record the
// closing bracket is taken first and the column counts it.
void RecordReader::record_fault(std::string message, bool in_array) {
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
    throw Fault{RequestReadError::Category::mismatch, std::move(message), position(), {}};
}

std::string RecordReader::read_string_value(const char* expected) {
    const int c = skip_ws();
    if (c == -1) peek_error("EOF while parsing a value");
    if (c != '"') peek_invalid_type(expected);
    eat();
    std::string s;
    parse_str(s);
    return s;
}

std::optional<std::string> RecordReader::read_optional_string() {
    if (skip_ws() == 'n') {
        eat();
        parse_ident("ull");
        return std::nullopt;
    }
    return read_string_value("a string");
}

// Reads the next key of an object, or answers false at its closing brace (which
// is left for end_map). Faults here have no key of their own yet.
bool RecordReader::read_key(bool& first, std::string& key) {
    // The unknown segment stands in for the key until it has been read. Both returns pop it so
    // that the caller can push the real key; a fault leaves it in place, since the location is
    // taken when the Fault is built.
    path().push_back(Segment{Segment::unknown, {}, 0});
    if (!next_element(first, '}')) {
        path().pop_back();
        return false;
    }
    if (peek() != '"') peek_error("key must be a string");
    eat();
    // parse_str appends, and the callers reuse one string for all keys of an object.
    key.clear();
    parse_str(key);
    path().pop_back();
    return true;
}

void RecordReader::read_colon() {
    const int c = skip_ws();
    if (c == ':') {
        eat();
        return;
    }
    if (c == -1) peek_error("EOF while parsing an object");
    peek_error("expected `:`");
}

// After the loop in read_value the closing bracket is known to be next. A positional record can
// also arrive here with more than four elements, and then the fifth is reported as trailing
// characters.
void RecordReader::end_seq() {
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

void RecordReader::end_map() {
    const int c = skip_ws();
    if (c == '}') {
        eat();
        return;
    }
    if (c == ',') peek_error("trailing comma");
    if (c == -1) peek_error("EOF while parsing an object");
    peek_error("trailing characters");
}

nlohmann::json RecordReader::read_value() {
    const int c = skip_ws();
    // Taken before a minus sign is eaten, because the number's text must include it when it is
    // converted to a double.
    const std::size_t start = position();
    switch (c) {
        case -1:
            peek_error("EOF while parsing a value");
        case 'n':
            eat();
            parse_ident("ull");
            return nullptr;
        case 't':
            eat();
            parse_ident("rue");
            return true;
        case 'f':
            eat();
            parse_ident("alse");
            return false;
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
            for (std::size_t index = 0; next_element(first, ']'); ++index) {
                path().push_back(Segment{Segment::index, {}, index});
                array.push_back(read_value());
                path().pop_back();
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
                path().push_back(Segment{Segment::key, key, 0});
                // A repeated key keeps its last value; only the record's own four fields are
                // checked for duplicates.
                object[key] = read_value();
                path().pop_back();
            }
            end_map();
            leave_nested();
            return object;
        }
        default:
            break;
    }
    if (c == '-') {
        eat();
    } else if (!is_digit(c)) {
        peek_error("expected value");
    }
    const Number n = parse_integer(c != '-', start);
    switch (n.kind) {
        case Number::u64:
            return n.u;
        case Number::i64:
            return n.i;
        case Number::f64:
            break;
    }
    return n.f;
}

// The values index kFieldNames and seen and also give the order of the positional form, so all of
// these must change together.
enum Field { f_jsonrpc, f_id, f_method, f_params };
constexpr const char* kFieldNames[] = {"jsonrpc", "id", "method", "params"};

void RecordReader::read_field(int field, JsonRpcRequest& request) {
    switch (field) {
        case f_jsonrpc:
            request.jsonrpc = read_optional_string();
            break;
        case f_id:
            // null leaves the id absent, as if the field had not been sent; other JSON values of
            // whatever type are kept.
            if (skip_ws() == 'n') {
                eat();
                parse_ident("ull");
                request.id.reset();
            } else {
                request.id = read_value();
            }
            break;
        case f_method:
            request.method = read_string_value("a string");
            break;
        case f_params:
            request.params = read_value();
            break;
        default:
            // An unknown name arrives as -1, and its value is checked and dropped. The private
            // base converts to JsonLexer here because this is a member; the skipper then moves
            // this reader's own index.
            skip_value(*this);
            break;
    }
}

JsonRpcRequest RecordReader::read_request() {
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
                // Faults before the colon and value are read, so equal values do not excuse the
                // repeat. Unknown names are not tracked and may repeat.
                if (seen[field]) record_fault(std::string("duplicate field `") + kFieldNames[field] + "`", false);
                seen[field] = true;
            }
            read_colon();
            path().push_back(Segment{Segment::key, key, 0});
            read_field(field, request);
            path().pop_back();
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
            if (!next_element(first, ']')) {
                // Only params may be left out by position. Two elements stop the loop at field 2
                // and report invalid length 2; three leave params null.
                if (field < f_params)
                    record_fault(
                        "invalid length " + std::to_string(field) + ", expected struct JsonRpcRequest with 4 elements",
                        true);
                break;
            }
            path().push_back(Segment{Segment::index, {}, static_cast<std::size_t>(field)});
            read_field(field, request);
            path().pop_back();
        }
        end_seq();
        leave_nested();
        return request;
    }
    peek_invalid_type("struct JsonRpcRequest");
}

void RecordReader::expect_end() {
    if (skip_ws() != -1) peek_error("trailing characters");
}

RequestReadResult read(std::string_view in, bool whole_text) {
    RecordReader reader(in, !whole_text);
    try {
        JsonRpcRequest request = reader.read_request();
        if (whole_text) reader.expect_end();
        // Only Fault is caught; other exceptions, such as a failed allocation, pass on to the
        // caller. The position becomes text here, where the input is still at hand.
        return request;
    } catch (const Fault& fault) { return RequestReadError{fault.category, with_position(in, fault)}; }
}

}  // namespace

RequestReadResult json_rpc_request_deserialize(std::string_view body) { return read(body, false); }

RequestReadResult json_rpc_request_from_str(std::string_view text) { return read(text, true); }

}  // namespace oradel::ide
