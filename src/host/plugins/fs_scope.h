#pragma once
// Which paths the file plug-in may touch: absolute paths only, matched against
// the scope entries of the main window's resolved access.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/permission_catalogue.h"
#include "base/result.h"

namespace oradel::host {

// The folder a base-directory variable ("$HOME", "$APPLOCALDATA", ...) names, or
// nothing when it has none here; a pattern with such a variable matches nothing.
using ScopeVariables = std::function<std::optional<std::filesystem::path>(std::string_view name)>;

// The variables of this platform, the application folders under local_data_dir's parent scheme.
ScopeVariables platform_scope_variables(std::filesystem::path local_data_dir);

class FileScope {
public:
    FileScope(config::ScopeEntries allowed, config::ScopeEntries denied, ScopeVariables variables);
    // A lexically normal absolute path: admitted when an allowed entry matches and no denied one does.
    bool admits(const std::filesystem::path& path) const;

private:
    bool any_matches(const config::ScopeEntries& entries, const std::filesystem::path& path) const;

    config::ScopeEntries allowed_;
    config::ScopeEntries denied_;
    ScopeVariables variables_;
};

// Matches a path pattern: an optional leading variable, then components where
// "**" stands for any number of components and "*" / "?" match within one.
bool path_pattern_matches(std::string_view pattern, const std::filesystem::path& path, const ScopeVariables& variables);

// The page's "path" argument: an absolute path or a "file://" URL, made normal
// so patterns cannot be escaped: "." dropped, and a path with ".." resolved by
// the system up to its last "..", as links decide where ".." leads.
Result<std::filesystem::path> path_from_argument(const nlohmann::json& args);

}  // namespace oradel::host
