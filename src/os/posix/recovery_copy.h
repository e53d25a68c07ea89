#pragma once
// Where the recovery copy of a document lives and what it holds: the
// document's path, a NUL, then the text being saved.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace oradel::os {

std::filesystem::path recovery_copy_path(const std::filesystem::path& folder, const std::filesystem::path& path);
// Written whole (temporary file, flushed, renamed), private to the user.
Result<void> write_recovery_copy(const std::filesystem::path& folder, const std::filesystem::path& path,
                                 std::string_view text);

}  // namespace oradel::os
