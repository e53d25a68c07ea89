#pragma once
// Renaming entries, reading their modification times, the attachments folder.

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"

namespace oradel::workspace {

// Moves old_path to new_path; refuses, touching nothing, when something is
// already at new_path.
Result<void> rename_file(const std::string& old_path, const std::string& new_path);

// Last modification in milliseconds since 1970, links followed.
Result<std::uint64_t> file_mtime(const std::string& path);

// Makes "attachments" in the document's folder when it is missing. A cloned
// folder may hold an "attachments" that links elsewhere: that, or one that is
// not a folder, is not used, and the answer says which ("link", "notFolder");
// none when images may be stored in it.
Result<std::optional<std::string>> prepare_attachments_folder(const std::string& document_folder);

}  // namespace oradel::workspace
