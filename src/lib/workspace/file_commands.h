#pragma once
// Renaming entries and reading their modification times.

#include <cstdint>
#include <string>

#include "base/result.h"

namespace oradel::workspace {

// Moves old_path to new_path; refuses, touching nothing, when something is
// already at new_path.
Result<void> rename_file(const std::string& old_path, const std::string& new_path);

// Last modification in milliseconds since 1970, links followed.
Result<std::uint64_t> file_mtime(const std::string& path);

}  // namespace oradel::workspace
