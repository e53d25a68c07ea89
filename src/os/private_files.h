#pragma once
// Files that hold the endpoint's token: folders created 0700, files written to a
// temporary file 0600 and renamed into place, so nobody else can read them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace oradel::os {

// Creates the folder and its missing parents; folders it creates get mode 0700,
// and the folder itself, when it already exists as the user's own, loses any
// access of group and others.
Result<void> create_private_folders(const std::filesystem::path& folder);
// Why a file kept in home/below could be deleted or replaced by another user,
// checked as ssh checks ~/.ssh: the home folder must be the user's or root's,
// and each existing part below it, looked at with lstat, not a link and, when a
// folder, the user's own; none may be writable by group or others. None when safe.
std::optional<std::string> unsafe_private_path(const std::filesystem::path& home, const std::filesystem::path& below);
// Replaces the file's content whole; the file ends up with mode 0600.
Result<void> write_private_file(const std::filesystem::path& path, std::string_view content);

}  // namespace oradel::os
