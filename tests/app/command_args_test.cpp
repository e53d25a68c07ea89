/*
 * Pins down how CommandArgs reads typed values out of a command's JSON arguments, and the exact
 * rejection texts. The two number tests run tables through small helpers that fold success and
 * failure into one string; the last test asks one shared argument object for texts, lists and
 * maps. The texts name both the argument and the command, so a changed word in either shows up
 * here.
 */
#include "lib/command_args.h"

#include <gtest/gtest.h>

using nlohmann::json;
using oradel::CommandArgs;

namespace {

// Returns "ok:" and the number, or the error text, so accepted and rejected inputs fit in the same
// table.
std::string rejection_u16(const char* args_json) {
    auto args = json::parse(args_json);
    auto r = CommandArgs("pty_resize", args).u16("cols");
    return r ? "ok:" + std::to_string(r.value()) : r.error();
}

// Has three outcomes: an error text, "ok:" with the number, or "absent" when the read succeeds
// without a value.
std::string rejection_u32(const char* args_json) {
    auto args = json::parse(args_json);
    auto r = CommandArgs("ide_update_state", args).optional_u32("selectionStartLine");
    if (!r) return r.error();
    return r.value() ? "ok:" + std::to_string(*r.value()) : "absent";
}

}  // namespace

TEST(CommandArgs, UnsignedSixteenBit) {
    struct Case {
        const char* args;
        const char* expected;
    };
    // 65535 is the largest value that fits. An integer outside the range is an invalid value,
    // while a number written with a fraction or exponent is an invalid type even when whole: 80.0
    // is refused, and 1e3 is reported as 1000.0. Null counts as a wrong type rather than a missing
    // key, and "Cols" does not stand in for "cols".
    const Case cases[] = {
        {R"({"cols": 80})", "ok:80"},
        {R"({"cols": 0})", "ok:0"},
        {R"({"cols": 65535})", "ok:65535"},
        {R"({"cols": 70000})",
         "invalid args `cols` for command `pty_resize`: invalid value: integer `70000`, expected u16"},
        {R"({"cols": -1})", "invalid args `cols` for command `pty_resize`: invalid value: integer `-1`, expected u16"},
        {R"({"cols": 1.5})",
         "invalid args `cols` for command `pty_resize`: invalid type: floating point `1.5`, expected u16"},
        {R"({"cols": 80.0})",
         "invalid args `cols` for command `pty_resize`: invalid type: floating point `80.0`, expected u16"},
        {R"({"cols": 1e3})",
         "invalid args `cols` for command `pty_resize`: invalid type: floating point `1000.0`, expected u16"},
        {R"({"cols": 0.1})",
         "invalid args `cols` for command `pty_resize`: invalid type: floating point `0.1`, expected u16"},
        {R"({"cols": "80"})",
         "invalid args `cols` for command `pty_resize`: invalid type: string \"80\", expected u16"},
        {R"({"cols": null})", "invalid args `cols` for command `pty_resize`: invalid type: null, expected u16"},
        {R"({"rows": 24})",
         "invalid args `cols` for command `pty_resize`: command pty_resize missing required key cols"},
        {R"({"Cols": 80})",
         "invalid args `cols` for command `pty_resize`: command pty_resize missing required key cols"},
    };
    // Printing the arguments tells which row failed.
    for (const auto& c : cases) EXPECT_EQ(rejection_u16(c.args), c.expected) << c.args;
}

TEST(CommandArgs, OptionalUnsignedThirtyTwoBit) {
    struct Case {
        const char* args;
        const char* expected;
    };
    // For an optional value, null and a missing key both mean absent, but a value of the wrong
    // kind is still an error. 4294967295 is the largest that fits, so 4294967296 is the first one
    // refused.
    const Case cases[] = {
        {R"({})", "absent"},
        {R"({"selectionStartLine": null})", "absent"},
        {R"({"selectionStartLine": 4294967295})", "ok:4294967295"},
        {R"({"selectionStartLine": 4294967296})",
         "invalid args `selectionStartLine` for command `ide_update_state`: invalid value: integer `4294967296`, "
         "expected u32"},
        {R"({"selectionStartLine": -1})",
         "invalid args `selectionStartLine` for command `ide_update_state`: invalid value: integer `-1`, expected u32"},
        {R"({"selectionStartLine": 1.5})",
         "invalid args `selectionStartLine` for command `ide_update_state`: invalid type: floating point `1.5`, "
         "expected u32"},
        {R"({"selectionStartLine": true})",
         "invalid args `selectionStartLine` for command `ide_update_state`: invalid type: boolean `true`, expected "
         "u32"},
    };
    for (const auto& c : cases) EXPECT_EQ(rejection_u32(c.args), c.expected) << c.args;
}

TEST(CommandArgs, TextsListsAndMaps) {
    // "list" and "badenv" each hold a wrong element inside a container of the right kind; "obj",
    // "arr" and "nul" are wrong as a whole when a text is asked for.
    auto args = json::parse(R"({"cwd": "/tmp", "n": 5, "list": ["a", 1], "good": ["x", "y"],
                               "env": {"A": "1"}, "badenv": {"A": 2}, "obj": {}, "arr": [], "nul": null})");
    CommandArgs a("pty_start", args);
    EXPECT_EQ(a.text("cwd").value(), "/tmp");
    EXPECT_EQ(a.text("n").error(),
              "invalid args `n` for command `pty_start`: invalid type: integer `5`, expected a string");
    EXPECT_EQ(a.text("obj").error(),
              "invalid args `obj` for command `pty_start`: invalid type: map, expected a string");
    EXPECT_EQ(a.text("arr").error(),
              "invalid args `arr` for command `pty_start`: invalid type: sequence, expected a string");
    EXPECT_EQ(a.text("nul").error(),
              "invalid args `nul` for command `pty_start`: invalid type: null, expected a string");
    EXPECT_EQ(a.text("shell").error(),
              "invalid args `shell` for command `pty_start`: command pty_start missing required key shell");
    // Where a text is optional, null is accepted as absent; the required read above refuses the
    // same key.
    EXPECT_FALSE(a.optional_text("nul").value().has_value());
    EXPECT_FALSE(a.optional_text("absent").value().has_value());

    // The first value() opens the result, the second the optional inside it.
    EXPECT_EQ(a.optional_texts("good").value().value(), (std::vector<std::string>{"x", "y"}));
    // The error names the argument and the offending element's value, not its position: "a" passes
    // and 1 is reported.
    EXPECT_EQ(a.optional_texts("list").error(),
              "invalid args `list` for command `pty_start`: invalid type: integer `1`, expected a string");
    EXPECT_EQ(a.optional_texts("cwd").error(),
              "invalid args `cwd` for command `pty_start`: invalid type: string \"/tmp\", expected a sequence");
    EXPECT_FALSE(a.optional_texts("nul").value().has_value());

    EXPECT_EQ(a.optional_text_map("env").value().value().at("A"), "1");
    // As with lists, the argument is named but the inner key "A" is not.
    EXPECT_EQ(a.optional_text_map("badenv").error(),
              "invalid args `badenv` for command `pty_start`: invalid type: integer `2`, expected a string");
    // An empty array is still a sequence and does not pass for an empty map.
    EXPECT_EQ(a.optional_text_map("arr").error(),
              "invalid args `arr` for command `pty_start`: invalid type: sequence, expected a map");
}
