#pragma once
// Renaming a file without ever replacing what the new name already holds.

#include <string>

namespace oradel::os {

enum class RenameOutcome { renamed, target_exists, failed };

struct RenameResult {
    RenameOutcome outcome;
    int error = 0;  // the errno value when failed
};

// A target that exists (also a dangling link) is refused, even one that
// appears while renaming; file systems without such renames get a test and a
// plain rename.
RenameResult rename_without_replacing(const std::string& old_path, const std::string& new_path);

}  // namespace oradel::os
