/*
 * Creates one folder level, or accepts what already has that name, then classifies it with lstat
 * so that a link is reported as such and not as its target.
 */
#include "os/own_folder.h"

#include <cerrno>

#include <sys/stat.h>

namespace oradel::os {

Result<FolderCheck> make_own_folder(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return fail(os_error_text(errno));
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return fail(os_error_text(errno));
    if (S_ISLNK(st.st_mode)) return FolderCheck::link;
    if (!S_ISDIR(st.st_mode)) return FolderCheck::not_folder;
    return FolderCheck::folder;
}

}  // namespace oradel::os
