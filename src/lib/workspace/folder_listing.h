#pragma once
// Looking at folders for the sidebar: one folder's subfolders, markdown files
// and images, parents of paths, the roots, and the folder to start in.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace oradel::workspace {

struct FileEntry {
    std::string name;
    std::string path;
    bool is_dir = false;
    bool is_image = false;
};

nlohmann::ordered_json to_json(const FileEntry& entry);

// Folders, then markdown files, then images, each group by lower-cased name.
// Hidden (dot) entries and other files are left out; links are never folders.
Result<std::vector<FileEntry>> list_md_files(const std::string& dir);

// The parent by the path's text alone; none for a root or a bare name.
std::optional<std::string> parent_dir(const std::string& path);

// The roots of the file system: "/" alone here.
std::vector<std::string> list_drives();

// USERPROFILE, else HOME, else the current folder, else ".".
std::string get_default_cwd();

}  // namespace oradel::workspace
