#include "os/private_files.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/replace_file.h"

namespace oradel::os {

namespace {

// The folder itself (a link to it is followed) becomes private when it is the
// user's own and open to group or others; a folder of someone else is left as it is.
Result<void> tighten_own_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(os_error_text(errno));
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0 && ::fchmod(fd, st.st_mode & 0700) != 0)
        err = errno;
    ::close(fd);
    if (err != 0) return fail(os_error_text(err));
    return {};
}

}  // namespace

Result<void> create_private_folders(const std::filesystem::path& folder) {
    std::filesystem::path current;
    for (const auto& part : folder) {
        current /= part;
        if (::mkdir(current.c_str(), 0700) == 0) continue;
        const int err = errno;
        struct stat st {};
        if (err == EEXIST && ::stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        return fail(os_error_text(err == EEXIST ? ENOTDIR : err));
    }
    return tighten_own_folder(folder);
}

Result<void> write_private_file(const std::filesystem::path& path, std::string_view content) {
    auto file = FileReplacement::begin(path, path.filename().string() + ".tmp-", "");
    if (!file) return fail(file.error());
    if (auto wrote = file.value().write(content); !wrote) return wrote;
    if (auto done = file.value().finish(0600); !done) return done;
    return file.value().commit();
}

}  // namespace oradel::os
