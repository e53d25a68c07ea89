/*
 * Finds the root and the starting folder, turning file-system errors into an empty list or "."
 * instead of exceptions.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lib/workspace/folder_listing.h"
#include "base/utf8.h"

namespace oradel::workspace {

namespace {

// A value that is not valid UTF-8 counts as unset, so get_default_cwd moves on to its next source
// instead of returning altered text.
std::optional<std::string> unicode_variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !base::utf8_valid(value)) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::vector<std::string> list_drives() {
    std::error_code ec;
    if (std::filesystem::is_directory("/", ec)) return {"/"};
    return {};
}

std::string get_default_cwd() {
    if (auto profile = unicode_variable("USERPROFILE")) return *profile;
    if (auto home = unicode_variable("HOME")) return *home;
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    if (ec) return ".";
    return base::decode_utf8_lossy(cwd.native());
}

}  // namespace oradel::workspace
