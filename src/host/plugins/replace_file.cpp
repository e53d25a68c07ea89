#include "host/plugins/replace_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace oradel::host {

namespace fs = std::filesystem;

namespace {

std::string failure(const char* what, const fs::path& path, int err) {
    return std::string("failed to ") + what + " at path: " + path.string() + " with error: " + os_error_text(err);
}

bool write_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// The file a path finally names: links followed, the last one possibly dangling.
std::optional<fs::path> final_target(const fs::path& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) return fs::path(resolved);
    return std::nullopt;
}

void sync_folder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

Result<StagedReplacement> StagedReplacement::stage(const fs::path& target, std::string_view bytes, unsigned mode) {
    // Hidden and not named like a document, so no listing shows it.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX.saving")).string();
    int fd = ::mkostemps(pattern.data(), 7, O_CLOEXEC);
    if (fd < 0) return fail(failure("create temporary file", target, errno));
    fs::path temp(pattern);
    auto give_up = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(failure("write file", target, err));
    };
    if (!write_all(fd, bytes)) return give_up(errno);
    if (::fchmod(fd, mode & 07777) != 0) return give_up(errno);
    if (::fsync(fd) != 0) return give_up(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail(failure("write file", target, err));
    }
    return StagedReplacement(target, temp);
}

StagedReplacement::StagedReplacement(StagedReplacement&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::move(other.temp_)) {
    other.temp_.clear();
}

StagedReplacement::~StagedReplacement() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

Result<void> StagedReplacement::commit() {
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(failure("write file", target_, errno));
    temp_.clear();
    sync_folder(target_.parent_path());
    return {};
}

Result<void> replace_text_file(const fs::path& path, std::string_view bytes, const WriteOptions& options) {
    if (options.append || options.create_new) return write_file(path, bytes, options);
    auto target = final_target(path);
    struct stat st {};
    // Nothing there yet (or a dangling link): a plain create has nothing to protect.
    if (!target || ::stat(target->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return write_file(path, bytes, options);
    // A document we may not write fails exactly as before; so does a
    // multiply linked one, whose other names would keep the old text.
    if (::access(target->c_str(), W_OK) != 0 || st.st_nlink > 1) return write_file(path, bytes, options);
    // A folder we may not write in: in place is the only way. Someone else's
    // file written in place keeps its owner.
    if (::access(target->parent_path().c_str(), W_OK | X_OK) != 0 || st.st_uid != ::geteuid())
        return write_file(path, bytes, options);

    auto staged = StagedReplacement::stage(*target, bytes, st.st_mode);
    if (!staged) return fail(staged.error());
    // Keep the group where we may; a group we are not in falls back to ours.
    if (::chown(staged.value().temp_path().c_str(), static_cast<uid_t>(-1), st.st_gid) != 0) {
    }
    return staged.value().commit();
}

}  // namespace oradel::host
