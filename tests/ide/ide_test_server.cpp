// Runs the agent endpoint alone for the end-to-end tests and the benchmark.
// Prints {"lock":...,"port":N,"token":...} as one line once it serves, then
// applies each stdin line (the page's editor-state arguments as JSON) with
// ide_update_state and answers {"applied":N}. Ends at the end of stdin.

#include <future>
#include <iostream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "ide/ide.h"
#include "ide/shared_state.h"

namespace {

// A missing key and an explicit null both give nullopt, so the page may send either for a value it
// does not have.
std::optional<std::string> text(const nlohmann::json& args, const char* key) {
    const auto it = args.find(key);
    if (it == args.end() || it->is_null()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::uint32_t> line(const nlohmann::json& args, const char* key) {
    const auto it = args.find(key);
    if (it == args.end() || it->is_null()) return std::nullopt;
    return it->get<std::uint32_t>();
}

}  // namespace

int main() {
    std::promise<std::optional<oradel::ide::IdeHandle>> promise;
    auto answer = promise.get_future();
    std::thread(oradel::ide::ide_server_thread, std::move(promise)).detach();
    std::optional<oradel::ide::IdeHandle> handle;
    try {
        handle = answer.get();
    } catch (const std::future_error&) {}
    // The future above blocks until the thread reports. An empty handle, or a promise dropped
    // without a value, ends the program with exit code 1 and no output, so a reader sees the end
    // of input instead of the line.
    if (!handle) return 1;
    // std::endl flushes, which matters on a pipe: the parent waits for this line before it
    // connects.
    std::cout << nlohmann::json{{"lock", handle->lock_path.string()},
                                {"port", handle->port},
                                {"token", handle->shared->auth_token()}}
                     .dump()
              << std::endl;

    std::string input;
    std::uint64_t applied = 0;
    while (std::getline(std::cin, input)) {
        if (input.empty()) continue;
        // With exceptions turned off, broken JSON gives a discarded value. That is not an object
        // either, so it gets the same error answer as an array or a number, and the count stays as
        // it was.
        const auto args = nlohmann::json::parse(input, nullptr, false);
        if (!args.is_object()) {
            std::cout << R"({"error":"not a JSON object"})" << std::endl;
            continue;
        }
        // The state is built anew for each line, so a key left out clears the earlier value
        // instead of keeping it. Missing markdown becomes an empty string.
        oradel::ide::EditorState next;
        next.file_path = text(args, "filePath");
        next.markdown = text(args, "markdown").value_or("");
        next.selection_text = text(args, "selectionText");
        next.selection_block_type = text(args, "selectionBlockType");
        next.selection_start_line = line(args, "selectionStartLine");
        next.selection_end_line = line(args, "selectionEndLine");
        next.selection_line_count = line(args, "selectionLineCount");
        next.workspace_folder = text(args, "workspaceFolder");
        oradel::ide::ide_update_state(*handle, std::move(next));
        // Printed after ide_update_state has returned, so a test can wait for its number before
        // querying the endpoint. Empty and rejected lines are not counted.
        std::cout << nlohmann::json{{"applied", ++applied}}.dump() << std::endl;
    }
    // The server thread is detached and not joined, so main removes the lock file itself before
    // the process ends.
    oradel::ide::remove_lock_file(handle->lock_path);
    return 0;
}
