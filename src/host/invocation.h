#pragma once
// One call from the page: a command key, its argument object and the means to answer it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace oradel::host {

// Answers one call exactly once, from any thread. Later answers are ignored.
class Reply {
public:
    virtual ~Reply() = default;
    // json_text must be one complete JSON value.
    virtual void resolve_json(std::string json_text) = 0;
    virtual void reject(std::string error_text) = 0;

    // Invalid UTF-8 in strings is replaced, never thrown on.
    void resolve(const nlohmann::json& value);
    void resolve(const nlohmann::ordered_json& value);
    void resolve_null() { resolve_json("null"); }
};

struct Invocation {
    std::string command;  // "pty_start", "plugin:fs|write_file", ...
    nlohmann::json args = nlohmann::json::object();
    std::vector<std::uint8_t> bytes;  // binary payload of calls that carry one
    std::shared_ptr<Reply> reply;
    // The argument object as the page sent it, still JSON text: it is parsed
    // where the call runs, so a large one (an editor-state report) is not
    // parsed on the main thread. Empty once parsed, or when args was given.
    std::string args_json = {};
    // The same, still in a buffer of the web engine's: taken there without a
    // copy on the main thread, read where the call runs. Used when args_json
    // is empty; the owner keeps the text alive until it is parsed.
    std::shared_ptr<const void> args_owner = {};
    std::string_view args_text = {};
};

// Moves args_json into args; false, with args untouched, when it is not JSON.
bool parse_args(Invocation& inv);
// The rejection of a call whose argument text is not JSON.
std::string invalid_args_text(const std::string& command);

// The JSON encoding used for everything sent to the page.
std::string encode_json(const nlohmann::json& value);
std::string encode_json(const nlohmann::ordered_json& value);

}  // namespace oradel::host
