// The two JSON-RPC request readers: what they accept and their exact fault texts.

#include <gtest/gtest.h>

#include <string>

#include "base/float_text.h"
#include "ide/rpc_request.h"

namespace oradel::ide {
namespace {

using Category = RequestReadError::Category;

// Runs the chosen reader and unwraps its result. On a fault it records a non-fatal failure with
// the input and fault text, then returns a default request, so the calling test goes on and
// reports its other checks too. A fatal ASSERT could not be used here, because those need a
// function returning void.
JsonRpcRequest read_ok(const std::string& input, bool body) {
    auto result = body ? json_rpc_request_deserialize(input) : json_rpc_request_from_str(input);
    if (auto* error = std::get_if<RequestReadError>(&result)) {
        ADD_FAILURE() << input << " -> " << error->text;
        return {};
    }
    return std::get<JsonRpcRequest>(result);
}

TEST(RequestReader, ReadsBothShapesLeniently) {
    // The same inputs go through both readers, because they must agree whenever nothing but
    // whitespace follows the request. They differ in what they do with trailing bytes and in
    // whether a fault names the place in the document.
    for (const bool body : {true, false}) {
        SCOPED_TRACE(body ? "body" : "text");
        auto r = read_ok(R"({"method":"initialize"})", body);
        EXPECT_FALSE(r.jsonrpc);
        EXPECT_FALSE(r.id);
        EXPECT_EQ(r.method, "initialize");
        EXPECT_TRUE(r.params.is_null());

        // A null id reads the same as a missing one. This matters to handle_rpc, which gives no
        // answer to a request without an id.
        r = read_ok(R"({"jsonrpc":"2.0","id":null,"method":"tools/list"})", body);
        EXPECT_EQ(r.jsonrpc, "2.0");
        EXPECT_FALSE(r.id) << "a null id is no id";

        // The version text is stored as given and not compared with "2.0", and an id may be a
        // string.
        r = read_ok(R"({"jsonrpc":"1.0","id":"a","method":"x"})", body);
        EXPECT_EQ(r.jsonrpc, "1.0");
        EXPECT_EQ(*r.id, "a");

        // The unknown key "extra" is dropped with everything nested in it, including an escaped
        // quote that must not end the string early. The params array after it is still read and
        // kept as it stands.
        r = read_ok(R"({"m\u0065thod":"x","extra":{"a":[1,2,{"deep":[true,null,"s\"q"]}]},"params":[1,{"k":-2.5}]})",
                    body);
        EXPECT_EQ(r.method, "x") << "escapes in keys are resolved before comparing";
        EXPECT_EQ(r.params, nlohmann::json::parse(R"([1,{"k":-2.5}])"));

        // A request may also be an array, with its elements taken by position as jsonrpc, id,
        // method and params. The last one may be left out, so three elements are enough and params
        // stays null.
        r = read_ok(R"(["2.0",7,"tools/list"])", body);
        EXPECT_EQ(r.jsonrpc, "2.0");
        EXPECT_EQ(*r.id, 7);
        EXPECT_EQ(r.method, "tools/list");
        EXPECT_TRUE(r.params.is_null());

        // In the array form, null in the first place means no version, just as it does for the
        // named field. The id may be an object and is kept whole.
        r = read_ok(R"([null,{"o":1},"m",{"name":"t"}])", body);
        EXPECT_FALSE(r.jsonrpc);
        EXPECT_EQ(*r.id, nlohmann::json({{"o", 1}}));
        EXPECT_EQ(r.params["name"], "t");

        // An empty method is a valid string and passes the reader; only a missing or non-string
        // method is a fault.
        r = read_ok(R"({"method":"","jsonrpc":null,"params":null})", body);
        EXPECT_EQ(r.method, "");
        EXPECT_FALSE(r.jsonrpc);

        r = read_ok(" \t\r\n{\"method\":\"\\u00e9\\ud83d\\ude00\\n\"}\n", body);
        EXPECT_EQ(r.method, "\xc3\xa9\xf0\x9f\x98\x80\n");
    }
}

// The id is sent back in answers, so its number kind has to survive reading. 18446744073709551615
// is the largest unsigned 64-bit value and -9223372036854775808 the smallest signed one; one step
// beyond either becomes a double. A fraction or exponent also makes a double, even for the whole
// number 2e3, and so does -0, since an integer cannot hold a negative zero. 1e-400 is too small
// for a double yet is accepted, while 1e999 in the fault table is out of range.
TEST(RequestReader, KeepsNumbersByKind) {
    struct Case {
        const char* id;
        nlohmann::json::value_t kind;
    } cases[] = {
        {"18446744073709551615", nlohmann::json::value_t::number_unsigned},
        {"-9223372036854775808", nlohmann::json::value_t::number_integer},
        {"18446744073709551616", nlohmann::json::value_t::number_float},
        {"-9223372036854775809", nlohmann::json::value_t::number_float},
        {"1.5", nlohmann::json::value_t::number_float},
        {"-0", nlohmann::json::value_t::number_float},
        {"2e3", nlohmann::json::value_t::number_float},
        {"1e-400", nlohmann::json::value_t::number_float},
    };
    for (const auto& c : cases) {
        const auto r = read_ok(std::string(R"({"method":"x","id":)") + c.id + "}", true);
        ASSERT_TRUE(r.id) << c.id;
        EXPECT_EQ(r.id->type(), c.kind) << c.id;
    }
    // Checks the value as well as the kind: passing through a double would have rounded it up to
    // 18446744073709551616.
    EXPECT_EQ(read_ok(R"({"method":"x","id":18446744073709551615})", true).id->get<std::uint64_t>(),
              18446744073709551615ull);
    EXPECT_EQ(read_ok(R"({"method":"x","id":2e3})", true).id->get<double>(), 2000.0);
}

// One input with the outcome for both readers. An empty body_text means that the body reader must
// accept the input; an empty text_text means that the expected text is worked out from body_text
// by strip_location. The category is the same for both readers.
struct FaultCase {
    std::string input;
    Category category;
    std::string body_text;  // json_rpc_request_deserialize
    std::string text_text;  // json_rpc_request_from_str; "" = same as the body's minus its location
};

std::string strip_location(const std::string& text) {
    // Locations never contain ": " except as the separator.
    const auto sep = text.find(": ");
    if (sep == std::string::npos) return text;
    // The part before the first separator is a location only if it has no space. "method: invalid
    // type: null" loses "method: ", but "invalid type: null" is returned whole, because its head
    // "invalid type" is already part of the message. The line and column at the end stay in both
    // cases.
    const std::string head = text.substr(0, sep);
    if (head.find(' ') != std::string::npos) return text;
    return text.substr(sep + 2);
}

TEST(RequestReader, FaultTexts) {
    // M marks text that breaks JSON syntax, ends early, nests too deeply or runs on past the
    // request. D marks values that can be read but do not fit a request: a wrong type, a missing
    // or repeated field, or too few elements.
    const auto M = Category::malformed;
    const auto D = Category::mismatch;
    // The outer object is one level and the 127 arrays bring the total to 128, one more than the
    // readers accept. The text before the first bracket is 23 characters long, so the innermost
    // bracket sits at column 150, where the fault is reported.
    const std::string deep_params = R"({"method":"x","params":)" + std::string(127, '[') + std::string(127, ']') + "}";
    std::string deep_location = "params";
    // The array that goes over the limit lies inside 126 others, each time as element 0, so the
    // path has 126 index steps after "params".
    for (int k = 0; k < 126; ++k) deep_location += "[0]";
    // Columns count the characters consumed when the fault is found. In {"method":5} the digit is
    // the eleventh, so the fault is at column 11. A list or map in place of a string is reported
    // at column 10, before its bracket is consumed. A missing field is known only at the closing
    // brace, and a repeated one as soon as its key has been read, before the colon. Empty input is
    // at column 0. Inside skipped values the path stops at the unknown key, while inside params it
    // goes down to the element, as in "params[1].b[0]".
    const FaultCase cases[] = {
        {"", M, "EOF while parsing a value at line 1 column 0", ""},
        {"   ", M, "EOF while parsing a value at line 1 column 3", ""},
        {"5", D, "invalid type: integer `5`, expected struct JsonRpcRequest at line 1 column 1", ""},
        {"-7", D, "invalid type: integer `-7`, expected struct JsonRpcRequest at line 1 column 2", ""},
        {R"("abc")", D, R"(invalid type: string "abc", expected struct JsonRpcRequest at line 1 column 5)", ""},
        {"null", D, "invalid type: null, expected struct JsonRpcRequest at line 1 column 4", ""},
        {"true", D, "invalid type: boolean `true`, expected struct JsonRpcRequest at line 1 column 4", ""},
        {"nul", M, "EOF while parsing a value at line 1 column 3", ""},
        {"x", M, "expected value at line 1 column 1", ""},
        {"{", M, "EOF while parsing an object at line 1 column 1", ""},
        {"[", M, "EOF while parsing a list at line 1 column 1", ""},
        {"{1:2}", M, "key must be a string at line 1 column 2", ""},
        {R"({"jsonrpc":"2.0","id":1})", D, "missing field `method` at line 1 column 24", ""},
        {R"({"Method":"x"})", D, "missing field `method` at line 1 column 14", ""},
        {R"({"method":"a","method":"b"})", D, "duplicate field `method` at line 1 column 22", ""},
        {R"({"id":null,"method":"a","id":1})", D, "duplicate field `id` at line 1 column 28", ""},
        {R"({"jsonrpc":2,"method":"x"})", D,
         "jsonrpc: invalid type: integer `2`, expected a string at line 1 column 12", ""},
        {R"({"method":5})", D, "method: invalid type: integer `5`, expected a string at line 1 column 11", ""},
        {R"({"method":null})", D, "method: invalid type: null, expected a string at line 1 column 14", ""},
        {R"({"method":true})", D, "method: invalid type: boolean `true`, expected a string at line 1 column 14", ""},
        {R"({"method":1.5})", D, "method: invalid type: floating point `1.5`, expected a string at line 1 column 13",
         ""},
        {R"({"method":-0})", D, "method: invalid type: floating point `-0.0`, expected a string at line 1 column 12",
         ""},
        {R"({"method":1e20})", D, "method: invalid type: floating point `1e20`, expected a string at line 1 column 14",
         ""},
        {R"({"method":[]})", D, "method: invalid type: sequence, expected a string at line 1 column 10", ""},
        {R"({"method":{}})", D, "method: invalid type: map, expected a string at line 1 column 10", ""},
        {"{\n\"method\":5}", D, "method: invalid type: integer `5`, expected a string at line 2 column 10", ""},
        {R"(["2.0",7])", D, "invalid length 2, expected struct JsonRpcRequest with 4 elements at line 1 column 9", ""},
        {"[]", D, "invalid length 0, expected struct JsonRpcRequest with 4 elements at line 1 column 2", ""},
        {R"(["2.0",1,5])", D, "[2]: invalid type: integer `5`, expected a string at line 1 column 10", ""},
        {R"(["2.0",7,"m",{},1])", M, "trailing characters at line 1 column 17", ""},
        {R"(["2.0",7,"m",{},])", M, "trailing comma at line 1 column 17", ""},
        {R"(["2.0",7,])", M, "trailing comma at line 1 column 10", ""},
        {R"(["2.0" 7])", M, "expected `,` or `]` at line 1 column 8", ""},
        {R"({"method":"x",})", M, "trailing comma at line 1 column 15", ""},
        {R"({"method" "x"})", M, "expected `:` at line 1 column 11", ""},
        {R"({"method":"x" "id":1})", M, "expected `,` or `}` at line 1 column 15", ""},
        {R"({"method":"x","extra":[1,})", M, "extra: expected value at line 1 column 26", ""},
        {R"({"method":"x","extra":[1 2]})", M, "extra: expected `,` or `]` at line 1 column 26", ""},
        {R"({"method":"x","extra":{"a" 1}})", M, "extra: expected `:` at line 1 column 28", ""},
        {R"({"method":"x","extra":tru})", M, "extra: expected ident at line 1 column 26", ""},
        {R"({"method":"x","params":{"a":1,}})", M, "params.?: trailing comma at line 1 column 31", ""},
        {R"({"method":"x","params":[1,2})", M, "params: expected `,` or `]` at line 1 column 28", ""},
        {R"({"method":"x","params":[1,{"b":[01]}]})", M, "params[1].b[0]: invalid number at line 1 column 34", ""},
        {R"({"method":"x","id":-)", M, "id: EOF while parsing a value at line 1 column 20", ""},
        {R"({"method":"x","id":1.)", M, "id: EOF while parsing a value at line 1 column 21", ""},
        {R"({"method":"x","id":1e999})", M, "id: number out of range at line 1 column 24", ""},
        {R"({"method":"x","id":-})", M, "id: invalid number at line 1 column 21", ""},
        {R"({"method":"x","id":-a})", M, "id: invalid number at line 1 column 21", ""},
        {R"({"method":"x","id":1.})", M, "id: invalid number at line 1 column 22", ""},
        {R"({"method":"x","id":1.e5})", M, "id: invalid number at line 1 column 22", ""},
        {R"({"method":"x","id":1e})", M, "id: invalid number at line 1 column 22", ""},
        {R"({"method":"\q"})", M, "method: invalid escape at line 1 column 13", ""},
        {R"({"method":"\u12x4"})", M, "method: invalid escape at line 1 column 16", ""},
        {R"({"method":"\ud800"})", M, "method: unexpected end of hex escape at line 1 column 18", ""},
        {R"({"method":"\udc00"})", M, "method: lone leading surrogate in hex escape at line 1 column 17", ""},
        {R"({"method":"\ud800\u0041"})", M, "method: lone leading surrogate in hex escape at line 1 column 23", ""},
        {"{\"method\":\"a\x01\"}", M,
         "method: control character (\\u0000-\\u001F) found while parsing a string at line 1 column 13", ""},
        {"{\"method\":\"x\",\"extra\":\"a\x01\"}", M,
         "extra: control character (\\u0000-\\u001F) found while parsing a string at line 1 column 24", ""},
        {R"({"method":"abc)", M, "method: EOF while parsing a string at line 1 column 14", ""},
        {deep_params, M, deep_location + ": recursion limit exceeded at line 1 column 150", ""},
        {R"({"method":"x"} 1)", M, "", "trailing characters at line 1 column 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto body = json_rpc_request_deserialize(c.input);
        // The last case has no body text: the body reader stops at the end of the object and must
        // succeed, while the text reader goes on to the stray "1" and fails.
        if (!c.body_text.empty()) {
            ASSERT_TRUE(std::holds_alternative<RequestReadError>(body));
            EXPECT_EQ(std::get<RequestReadError>(body).category, c.category);
            EXPECT_EQ(std::get<RequestReadError>(body).text, c.body_text);
        } else {
            EXPECT_TRUE(std::holds_alternative<JsonRpcRequest>(body)) << "the body reader ignores what follows";
        }
        auto text = json_rpc_request_from_str(c.input);
        // The text reader has to reject every input in the table, so this check has no branch.
        ASSERT_TRUE(std::holds_alternative<RequestReadError>(text));
        EXPECT_EQ(std::get<RequestReadError>(text).category, c.category);
        EXPECT_EQ(std::get<RequestReadError>(text).text,
                  c.text_text.empty() ? strip_location(c.body_text) : c.text_text);
    }
}

TEST(RequestReader, InvalidUtf8InABodyString) {
    // The byte FF cannot occur in UTF-8. It is character 12 but the fault is at column 13, the
    // closing quote, so the string is checked once it has been read to its end.
    auto r = json_rpc_request_deserialize("{\"method\":\"\xff\"}");
    ASSERT_TRUE(std::holds_alternative<RequestReadError>(r));
    EXPECT_EQ(std::get<RequestReadError>(r).text, "method: invalid unicode code point at line 1 column 13");
}

TEST(RequestReader, NestingLimitAndDeepSkipping) {
    // One array fewer than in the fault table: 126 arrays and the outer object make 127 levels,
    // the deepest nesting that is accepted.
    const std::string ok = R"({"method":"x","params":)" + std::string(126, '[') + std::string(126, ']') + "}";
    EXPECT_TRUE(std::holds_alternative<JsonRpcRequest>(json_rpc_request_from_str(ok)));
    // Unknown keys are skipped without recursion, at any depth.
    const std::string deep =
        R"({"method":"x","extra":)" + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}";
    // A million levels would exhaust the stack if skipping recursed, and the nesting limit that
    // applies to params must not reject them.
    EXPECT_TRUE(std::holds_alternative<JsonRpcRequest>(json_rpc_request_deserialize(deep)));
    // After the first inner brace, at column 23, a key is due, but column 24 holds another brace.
    // The fault is therefore found at once, long before the input ends.
    const std::string open = R"({"method":"x","extra":)" + std::string(1'000'000, '{');
    auto r = json_rpc_request_deserialize(open);
    ASSERT_TRUE(std::holds_alternative<RequestReadError>(r));
    EXPECT_EQ(std::get<RequestReadError>(r).text, "extra: key must be a string at line 1 column 24");
}

TEST(RequestReader, BodyReaderIgnoresTrailingBytesTextReaderAllowsOnlyWhitespace) {
    EXPECT_TRUE(std::holds_alternative<JsonRpcRequest>(json_rpc_request_deserialize(R"({"method":"x"}garbage{)")));
    EXPECT_TRUE(std::holds_alternative<JsonRpcRequest>(json_rpc_request_from_str("{\"method\":\"x\"}\r\n\t ")));
    // The object takes 14 characters, so the first character after it is at column 15.
    auto r = json_rpc_request_from_str(R"({"method":"x"}garbage)");
    ASSERT_TRUE(std::holds_alternative<RequestReadError>(r));
    EXPECT_EQ(std::get<RequestReadError>(r).text, "trailing characters at line 1 column 15");
}

// These forms appear inside the fault texts above, such as `-0.0` and `1e20`. The digits are the
// fewest that read back as the same double, so 2^64 prints as 1.8446744073709552e19. Whole values
// keep a ".0" in plain notation. From 1e16 upwards, and at 1e-6 and below, an exponent is used,
// without a plus sign or padding; 1e15 and 0.00001 are still written out.
TEST(FloatText, ShortestRoundTripForms) {
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.5"},       {1.0, "1.0"},         {-0.0, "-0.0"},
        {1e20, "1e20"},     {1e16, "1e16"},       {1e15, "1000000000000000.0"},
        {0.001, "0.001"},   {0.00001, "0.00001"}, {1e-6, "1e-6"},
        {1.5e-7, "1.5e-7"}, {123.456, "123.456"}, {18446744073709551616.0, "1.8446744073709552e19"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(base::shortest_float_text(value), text);
}

}  // namespace
}  // namespace oradel::ide
