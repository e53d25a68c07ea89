/*
 * Creates folders and writes files with access for their owner alone. Folders are made one path
 * component at a time and the last one is then tightened; a file is written under a temporary name
 * and renamed into place. System failures come back as error text, with errno saved before any
 * cleanup call can overwrite it.
 */
#include "ide/private_files.h"

#include <atomic>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace oradel::ide {

namespace {

// The folder itself (a link to it is followed) becomes private when it is the
// user's own and open to group or others; a folder of someone else is left as it is.
Result<void> tighten_own_folder(const std::filesystem::path& folder) {
    // Checking and changing go through one descriptor, so both act on the same folder even if the
    // path is replaced in between.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(os_error_text(errno));
    struct stat st {};
    int err = 0;
    // A mode of 0755 has bits in 077 and becomes 0700; 0700 has none and is left alone.
    if (::fstat(fd, &st) != 0) err = errno;
    else if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0 && ::fchmod(fd, st.st_mode & 0700) != 0) err = errno;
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
        // stat follows links, so a link to a folder counts as one; anything else already there is
        // reported as ENOTDIR.
        if (err == EEXIST && ::stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        return fail(os_error_text(err == EEXIST ? ENOTDIR : err));
    }
    return tighten_own_folder(folder);
}

Result<void> write_private_file(const std::filesystem::path& path, std::string_view content) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp = path;
    // The process id and counter keep concurrent writers apart, and staying in the target's folder
    // lets the rename replace it in one step.
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail(os_error_text(errno));
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return fail(os_error_text(err));
        }
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        written += static_cast<std::size_t>(n);
    }
    // close can still report a failed write, so the old file is replaced only after it succeeds.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fail(os_error_text(err));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fail(os_error_text(err));
    }
    return {};
}

}  // namespace oradel::ide
