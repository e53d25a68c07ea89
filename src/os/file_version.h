#pragma once
// A file's version as an opaque token: its device, inode, size and
// modification time to the nanosecond. Any write by anyone, in place or by
// rename, gives the file another token (within the file system's clock
// resolution for a same-size in-place write).

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"

namespace oradel::os {

// The version of the file path names now, links followed; none when nothing
// is there (also a dangling link or a missing folder).
Result<std::optional<std::string>> file_version(const std::filesystem::path& path);

}  // namespace oradel::os
