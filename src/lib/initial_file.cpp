/*
 * Picks the first command-line argument that names an existing markdown file and gives it out
 * once. initial_file_from_args drops the program path and passes the rest to pick_initial_file,
 * which makes a candidate absolute before it tests the disk. take_initial_file later empties the
 * shared slot under its mutex.
 */
#include "lib/initial_file.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>

namespace oradel {

namespace fs = std::filesystem;

namespace {

bool has_markdown_extension(const fs::path& path) {
    std::string name = path.filename().string();
    auto dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension: ".md" is refused, while "a.b.MD" yields
    // "MD" and passes once lowered.
    if (dot == std::string::npos || dot == 0) return false;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == "md" || ext == "markdown";
}

fs::path absolute_against(const fs::path& path, const fs::path& base_dir) {
    if (path.is_absolute()) return path;
    fs::path joined;
    for (const auto& part : base_dir / path) {
        // Only "." parts are dropped; ".." stays in the path.
        if (part != ".") joined /= part;  // "./notes.md" should not show as "/dir/./notes.md"
    }
    return joined;
}

}  // namespace

std::optional<std::string> pick_initial_file(std::span<const std::string> args, const fs::path& base_dir) {
    for (const auto& arg : args) {
        if (arg.size() >= 2 && arg.compare(0, 2, "--") == 0) continue;
        if (arg.empty()) continue;
        fs::path path = absolute_against(fs::path(arg), base_dir);
        std::error_code ec;
        // With an error_code, a missing or unreachable path gives false instead of throwing, and
        // the search goes on.
        if (!fs::is_regular_file(path, ec)) continue;  // follows links; folders do not qualify
        if (!has_markdown_extension(path)) continue;
        return path.string();
    }
    return std::nullopt;
}

std::optional<std::string> initial_file_from_args(std::span<const std::string> args, const fs::path& base_dir) {
    // Calling subspan(1) on an empty span is undefined.
    if (args.empty()) return std::nullopt;
    return pick_initial_file(args.subspan(1), base_dir);
}

std::optional<std::string> take_initial_file(InitialFile& initial) {
    // Reading and clearing under one lock keeps two callers from both getting the path.
    std::lock_guard lock(initial.mutex);
    return std::exchange(initial.path, std::nullopt);
}

}  // namespace oradel
