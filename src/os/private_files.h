#pragma once
// Files that hold the endpoint's token: folders created 0700, files written to a
// temporary file 0600 and renamed into place, so nobody else can read them.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace oradel::os {

// Creates the folder and its missing parents; folders it creates get mode 0700,
// and the folder itself, when it already exists as the user's own, loses any
// access of group and others.
Result<void> create_private_folders(const std::filesystem::path& folder);
// Replaces the file's content whole; the file ends up with mode 0600.
Result<void> write_private_file(const std::filesystem::path& path, std::string_view content);

}  // namespace oradel::os
