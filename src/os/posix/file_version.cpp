/*
 * A missing path, or one whose parent is not a folder, yields an empty optional, not an error;
 * otherwise the token comes from the stat data of the link's target.
 */
#include "os/file_version.h"

#include <sys/stat.h>

#include <cerrno>

#include "os/posix/stat_version.h"

namespace oradel::os {

Result<std::optional<std::string>> file_version(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>();
        return fail(os_error_text(errno));
    }
    return std::optional<std::string>(version_token(st));
}

}  // namespace oradel::os
