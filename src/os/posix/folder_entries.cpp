/*
 * Lists the direct children of a folder, without "." and "..", in the order readdir gives them.
 * Links are not followed, so a link to a folder is listed as not being one.
 */
#include "os/folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string_view>

namespace oradel::os {

namespace {

std::optional<bool> is_folder(DIR* dir, const dirent& entry) {
    // Some file systems leave the type unknown, and only then is an extra fstatat per entry paid
    // for.
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return S_ISDIR(st.st_mode);
}

}  // namespace

Result<std::vector<FolderEntry>> list_folder(const std::string& folder) {
    DIR* handle = ::opendir(folder.c_str());
    if (!handle) return fail(os_error_text(errno));
    std::vector<FolderEntry> entries;
    while (const dirent* entry = ::readdir(handle)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        const auto folder_kind = is_folder(handle, *entry);
        // Its stat failed, for instance because it was deleted since readdir; the rest is still
        // listed.
        if (!folder_kind) continue;
        entries.push_back(FolderEntry{std::string(name), *folder_kind});
    }
    ::closedir(handle);
    return entries;
}

}  // namespace oradel::os
