#pragma once
// A folder that is itself where its path says: not a link to somewhere else.

#include <filesystem>

#include "base/result.h"

namespace oradel::os {

enum class FolderCheck { folder, link, not_folder };

// Creates the folder when nothing is at path (a link there is never followed),
// then says what is at path, looked at with lstat; the error is the system's text.
Result<FolderCheck> make_own_folder(const std::filesystem::path& path);

}  // namespace oradel::os
