#pragma once
// The names in a folder, each marked folder or not, links not followed.

#include <string>
#include <vector>

#include "base/result.h"

namespace oradel::os {

struct FolderEntry {
    std::string name;  // the raw bytes of the name
    bool is_folder;    // a link to a folder is no folder
};

// Every entry but "." and ".."; an entry whose kind cannot be read is left out.
// The error is the system's text for the folder that cannot be opened.
Result<std::vector<FolderEntry>> list_folder(const std::string& folder);

}  // namespace oradel::os
