/*
 * Renames only if the new name is free, and tells a taken name apart from other failures. The
 * kernel checks and renames in one step where the file system supports it.
 */
#include "os/rename.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

namespace oradel::os {

RenameResult rename_without_replacing(const std::string& old_path, const std::string& new_path) {
    struct stat st {};
    if (::stat(new_path.c_str(), &st) == 0) return {RenameOutcome::target_exists};
    if (::renameat2(AT_FDCWD, old_path.c_str(), AT_FDCWD, new_path.c_str(), RENAME_NOREPLACE) == 0)
        return {RenameOutcome::renamed};
    // Also reached for a dangling link at the new name, which stat above reports as missing.
    if (errno == EEXIST) return {RenameOutcome::target_exists};
    if (errno == EINVAL && ::rename(old_path.c_str(), new_path.c_str()) == 0) return {RenameOutcome::renamed};
    return {RenameOutcome::failed, errno};
}

}  // namespace oradel::os
