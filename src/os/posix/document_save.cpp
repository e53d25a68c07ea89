#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "os/document_file.h"
#include "os/posix/recovery_copy.h"
#include "os/posix/stat_version.h"
#include "os/posix/unique_fd.h"
#include "os/replace_file.h"

namespace oradel::os {

namespace fs = std::filesystem;

namespace {

// The errno inside one of our error texts ("... (os error N)").
int error_number(const std::string& text) {
    const auto at = text.rfind("(os error ");
    if (at == std::string::npos) return 0;
    return std::atoi(text.c_str() + at + 10);
}

// What the user is told after "the file could not be written".
std::string reason(int err, bool file_exists) {
    switch (err) {
        case EROFS:
            return "the disk is read-only";
        case ENOSPC:
        case EDQUOT:
            return "no space left on the disk";
        case ENOENT:
        case ENOTDIR:
            return "the folder does not exist";
        case EACCES:
            return file_exists ? "the file is read-only" : "the folder is read-only";
        case EPERM:
            return "permission denied";
        case EISDIR:
            return "a folder has that name";
        default:
            return os_error_text(err);
    }
}

Error failure(const std::string& text, bool file_exists) {
    const int err = error_number(text);
    return fail(err ? reason(err, file_exists) : text);
}

Result<void> write_all_at(int fd, std::string_view bytes, std::size_t from) {
    for (std::size_t done = from; done < bytes.size();) {
        const ssize_t wrote = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return fail(os_error_text(errno));
        }
        done += static_cast<std::size_t>(wrote);
    }
    return {};
}

void at_step(const SaveOptions& options, SaveStep step) {
    if (options.step) options.step(step);
}

Result<std::string> save_by_rename(const ReplaceableFile& target, std::string_view bytes, const SaveOptions& options) {
    // Hidden and not named like a document, so no listing shows it.
    auto file = FileReplacement::begin(target.file, "." + target.file.filename().string() + ".", ".saving");
    if (!file) return failure(file.error(), true);
    auto& temp = file.value();
    if (auto wrote = temp.write(bytes); !wrote) return failure(wrote.error(), true);
    at_step(options, SaveStep::temp_written);
    if (auto done = temp.finish(target.mode); !done) return failure(done.error(), true);
    // Keep the group where we may; a group we are not in falls back to ours.
    temp.try_keep_group(target.group);
    auto version = temp.version();
    if (!version) return failure(version.error(), true);
    at_step(options, SaveStep::comparing);
    struct stat now {};
    if (::stat(target.file.c_str(), &now) != 0 || version_token(now) != *options.expected) return fail(kFileChanged);
    if (auto done = temp.commit(); !done) return failure(done.error(), true);
    at_step(options, SaveStep::replaced);
    return version;
}

Result<std::string> write_in_place(int fd, const fs::path& path, std::string_view bytes, const SaveOptions& options) {
    if (auto copied = write_recovery_copy(options.recovery_folder, path, bytes); !copied)
        return fail("the recovery copy could not be written: " + failure(copied.error(), false).text);
    at_step(options, SaveStep::comparing);
    // The file opened must be the expected version and still the one the
    // path names: a file renamed over it leaves ours under its other names only.
    struct stat st {
    }, named{};
    if (::fstat(fd, &st) != 0 || ::stat(path.c_str(), &named) != 0 || named.st_dev != st.st_dev ||
        named.st_ino != st.st_ino || (options.expected && version_token(st) != *options.expected)) {
        (void)discard_recovery_copy(options.recovery_folder, path);
        return fail(kFileChanged);
    }
    // Over the old text from the start, then cut: the file is never empty on the way.
    const std::size_t half = bytes.size() / 2;
    if (auto wrote = write_all_at(fd, bytes.substr(0, half), 0); !wrote) return failure(wrote.error(), true);
    at_step(options, SaveStep::half_written);
    if (auto wrote = write_all_at(fd, bytes, half); !wrote) return failure(wrote.error(), true);
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return fail(reason(errno, true));
    at_step(options, SaveStep::written);
    if (::fsync(fd) != 0 || ::fstat(fd, &st) != 0) return fail(reason(errno, true));
    at_step(options, SaveStep::flushed);
    return version_token(st);
}

// The recovery copy is written before the file is touched and stays when
// the write in place fails halfway: then it is the only whole new text. A
// new file that could not be written goes again, with its copy.
Result<std::string> save_in_place(const fs::path& path, std::string_view bytes, const SaveOptions& options) {
    const bool must_be_new = !options.expected;
    UniqueFd fd(must_be_new ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666)
                            : ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
        const int err = errno;
        if (err == EEXIST || (!must_be_new && err == ENOENT)) return fail(kFileChanged);
        return fail(reason(err, !must_be_new));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(os_error_text(errno));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    auto written = write_in_place(fd.get(), path, bytes, options);
    if (written && fd.close() != 0) written = fail(reason(errno, true));
    if (written) {
        (void)discard_recovery_copy(options.recovery_folder, path);
    } else if (must_be_new) {
        // Ours only while the path still names it.
        struct stat named {};
        if (::stat(path.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino)
            ::unlink(path.c_str());
        (void)discard_recovery_copy(options.recovery_folder, path);
    }
    return written;
}

}  // namespace

Result<std::string> save_document(const fs::path& path, std::string_view bytes, const SaveOptions& options) {
    if (auto target = replaceable_file(path)) {
        if (!options.expected) return fail(kFileChanged);
        auto saved = save_by_rename(*target, bytes, options);
        // A copy an earlier interrupted save left is older than this text.
        if (saved) (void)discard_recovery_copy(options.recovery_folder, path);
        return saved;
    }
    return save_in_place(path, bytes, options);
}

}  // namespace oradel::os
