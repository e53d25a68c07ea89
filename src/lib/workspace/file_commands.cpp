#include "lib/workspace/file_commands.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include "lib/workspace/text_checks.h"

namespace oradel::workspace {

namespace {

constexpr const char* kTargetExists = "Файл уже существует: ";
constexpr const char* kBeforeEpoch = "second time provided was later than self";

}  // namespace

Result<void> rename_file(const std::string& old_path, const std::string& new_path) {
    if (holds_nul(old_path) || holds_nul(new_path)) return fail(os_error_text(EINVAL));
    struct stat st {};
    if (::stat(new_path.c_str(), &st) == 0) return fail(kTargetExists + new_path);
    // Never replaces: a target that appears after the test above (or a
    // dangling link there) is refused the same way.
    if (::renameat2(AT_FDCWD, old_path.c_str(), AT_FDCWD, new_path.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno == EEXIST) return fail(kTargetExists + new_path);
    // File systems without no-replace renames get the plain one after the test.
    if (errno == EINVAL && ::rename(old_path.c_str(), new_path.c_str()) == 0) return {};
    return fail(os_error_text(errno));
}

Result<std::uint64_t> file_mtime(const std::string& path) {
    if (holds_nul(path)) return fail(os_error_text(EINVAL));
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail(os_error_text(errno));
    if (st.st_mtim.tv_sec < 0) return fail(kBeforeEpoch);
    return static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000u +
           static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 1'000'000u;
}

}  // namespace oradel::workspace
