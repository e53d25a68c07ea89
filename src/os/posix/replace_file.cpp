#include "os/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "os/posix/stat_version.h"

namespace oradel::os {

namespace fs = std::filesystem;

namespace {

void sync_folder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

Result<FileReplacement> FileReplacement::begin(const fs::path& target, std::string_view name_start,
                                               std::string_view name_end) {
    const std::string pattern =
        (target.parent_path() / (std::string(name_start) + "XXXXXX" + std::string(name_end))).string();
    // A reader clearing leftovers may take a file between its creation and
    // our lock; then its name is gone or another file's, and a new one is made.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string name = pattern;
        int fd = ::mkostemps(name.data(), static_cast<int>(name_end.size()), O_CLOEXEC);
        if (fd < 0) return fail(os_error_text(errno));
        struct stat mine {
        }, named{};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0 && ::lstat(name.c_str(), &named) == 0 &&
            mine.st_dev == named.st_dev && mine.st_ino == named.st_ino)
            return FileReplacement(target, fs::path(name), fd);
        ::close(fd);
    }
    return fail(os_error_text(EAGAIN));
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::move(other.temp_)), fd_(other.fd_) {
    other.temp_.clear();
    other.fd_ = -1;
}

FileReplacement::~FileReplacement() {
    // Removed while still locked: nobody else may take it for a leftover meanwhile.
    if (!temp_.empty()) ::unlink(temp_.c_str());
    if (fd_ >= 0) ::close(fd_);
}

Result<void> FileReplacement::write(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return fail(os_error_text(errno));
        }
        done += static_cast<std::size_t>(wrote);
    }
    return {};
}

Result<void> FileReplacement::finish(unsigned mode) {
    if (::fchmod(fd_, mode & 07777) != 0 || ::fsync(fd_) != 0) return fail(os_error_text(errno));
    return {};
}

Result<std::string> FileReplacement::version() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return fail(os_error_text(errno));
    return version_token(st);
}

void FileReplacement::try_keep_group(std::uint32_t group) {
    if (::chown(temp_.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(group)) != 0) {}
}

Result<void> FileReplacement::commit() {
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(os_error_text(errno));
    temp_.clear();
    sync_folder(target_.parent_path());
    // A failing close can be the first report of a failed write (NFS, quotas).
    const int rc = ::close(std::exchange(fd_, -1));
    if (rc != 0) return fail(os_error_text(errno));
    return {};
}

std::optional<ReplaceableFile> replaceable_file(const fs::path& path) {
    // Links followed, the last one possibly dangling.
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    const fs::path target(resolved);
    struct stat st {};
    // Nothing there yet (or a dangling link): a plain create has nothing to protect.
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // A file we may not write fails exactly as before; so does a multiply
    // linked one, whose other names would keep the old bytes.
    if (::access(target.c_str(), W_OK) != 0 || st.st_nlink > 1) return std::nullopt;
    // A folder we may not write in: in place is the only way. Someone else's
    // file written in place keeps its owner.
    if (::access(target.parent_path().c_str(), W_OK | X_OK) != 0 || st.st_uid != ::geteuid()) return std::nullopt;
    return ReplaceableFile{target, static_cast<unsigned>(st.st_mode & 07777), static_cast<std::uint32_t>(st.st_gid)};
}

}  // namespace oradel::os
