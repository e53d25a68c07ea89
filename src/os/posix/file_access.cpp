/*
 * File operations for the plug-in are done with direct POSIX calls, and most failures are worded
 * with the action, the path and the system's text. Reads of documents open first and then judge
 * the open descriptor, so the checks and the bytes concern the same file; reading text adds a
 * UTF-8 check on top of reading bytes. Chunked reading passes its data on without collecting it.
 * The facts about a file are likewise gathered from one descriptor.
 */
#include "os/file_access.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/utf8.h"
#include "os/document_file.h"
#include "os/posix/stat_version.h"
#include "os/posix/unique_fd.h"

namespace oradel::os {

namespace fs = std::filesystem;

namespace {

std::string failure(const char* what, const fs::path& path, int err) {
    return std::string("failed to ") + what + " at path: " + path.string() + " with error: " + os_error_text(err);
}

using Fd = UniqueFd;

// A desktop entry file: past a byte-order mark, blank lines and "#" comments,
// its first group is "[Desktop Entry]" (or KDE's older "[KDE Desktop Entry]").
bool starts_desktop_entry(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // For "# note", an empty line and "[Desktop Entry]", the first two lines are skipped and the
    // third decides: true. A first line "echo hi" answers false at once.
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.starts_with('['))
            return line.starts_with("[Desktop Entry]") || line.starts_with("[KDE Desktop Entry]");
        // A lone "\r" is a blank line in a file with CRLF endings.
        if (!line.empty() && line != "\r" && !line.starts_with('#')) return false;
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace

Result<DocumentBytes> read_document_bytes(const fs::path& path) {
    // O_NONBLOCK: opening a pipe would otherwise wait for a writer.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return fail(failure("open file", path, errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(failure("read file", path, errno));
    // A folder can be opened read-only without an error, so it is caught here and given the text a
    // read would have produced.
    if (S_ISDIR(st.st_mode)) return fail(failure("read file", path, EISDIR));
    const std::string refused = "failed to read file at path: " + path.string() + " with error: ";
    if (!S_ISREG(st.st_mode)) return fail(refused + "not a regular file");
    if (static_cast<std::uint64_t>(st.st_size) > kMaxTextFileBytes)
        return fail(refused + "the file is larger than 256 MiB");
    // Taken before reading: a write meanwhile makes the file another version
    // than the one named, so a save over it is refused rather than let through.
    DocumentBytes read{{}, version_token(st)};
    std::string& text = read.bytes;
    // Only a hint from the size at opening; the loop below reads to the real end.
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        // A file that grows while it is read is cut off just past the cap, then refused.
        const std::size_t room = kMaxTextFileBytes + 1 - text.size();
        // The room never falls to 0, because a text past the cap has already returned; a read of 0
        // bytes therefore means the end of the file. With exactly the cap read, room is 1, enough
        // to notice one more byte.
        ssize_t got = ::read(fd.get(), buffer, std::min(sizeof buffer, room));
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(failure("read file", path, errno));
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > kMaxTextFileBytes) return fail(refused + "the file is larger than 256 MiB");
    }
    return read;
}

Result<std::string> read_text_file(const fs::path& path) {
    auto read = read_document_bytes(path);
    if (!read) return fail(read.error());
    // Refused rather than replaced: saving the replaced text would destroy the file.
    if (!base::utf8_valid(read.value().bytes))
        return fail("failed to read file at path: " + path.string() +
                    " with error: stream did not contain valid UTF-8");
    return std::move(read).value().bytes;
}

Result<void> write_file(const fs::path& path, std::string_view bytes, const WriteOptions& options) {
    // Without append, the old content is gone as soon as the open succeeds, before the first byte
    // is written.
    int flags = O_WRONLY | O_CLOEXEC | (options.append ? O_APPEND : O_TRUNC);
    // O_EXCL makes the open fail when the name is taken, even by a dangling link, and create_new
    // wins over create.
    if (options.create_new)
        flags |= O_CREAT | O_EXCL;
    else if (options.create)
        flags |= O_CREAT;
    Fd fd(::open(path.c_str(), flags, options.mode & 07777));
    if (fd.get() < 0) return fail(failure("open file", path, errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than offered, so the loop continues from what was accepted.
        ssize_t wrote = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return fail(failure("write file", path, errno));
        }
        done += static_cast<std::size_t>(wrote);
    }
    // A failing close can be the first report of a failed write (NFS, quotas).
    if (fd.close() != 0) return fail(failure("write file", path, errno));
    return {};
}

// The buffer is reused for the next piece, so chunk must copy what it wants to keep. Pieces
// already handed over are not taken back when a later read fails.
Result<void> read_file_chunks(const fs::path& path,
                              const std::function<void(const std::uint8_t*, std::size_t)>& chunk) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return fail(os_error_text(errno));
    std::uint8_t buffer[1 << 16];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(os_error_text(errno));
        if (got == 0) return {};
        chunk(buffer, static_cast<std::size_t>(got));
    }
}

// Links are followed, so a dangling link answers false, as does a path that cannot be looked up
// for lack of permission.
bool path_exists(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

Result<void> make_directory(const fs::path& path, const MkdirOptions& options) {
    const mode_t mode = options.mode & 07777;
    if (!options.recursive) {
        if (::mkdir(path.c_str(), mode) != 0) return fail(failure("create directory", path, errno));
        return {};
    }
    fs::path current;
    for (const auto& part : path) {
        // A trailing slash gives an empty last part.
        if (part.empty()) continue;
        current /= part;
        // For "/a/b" this tries "/", "/a" and "/a/b" in turn. Creating first and looking only on
        // failure means a folder that another process makes in between is accepted.
        if (::mkdir(current.c_str(), mode) == 0) continue;
        int err = errno;
        struct stat st {};
        if (err == EEXIST && ::stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        // EEXIST here means something other than a folder has the name, which is reported as
        // ENOTDIR. Folders created before the failure stay.
        return fail(failure("create directory", path, err == EEXIST ? ENOTDIR : err));
    }
    return {};
}

Result<void> remove_path(const fs::path& path, bool recursive) {
    struct stat st {};
    // lstat looks at a link itself, so a link to a folder is unlinked below and its target is left
    // alone.
    if (::lstat(path.c_str(), &st) != 0) return fail(failure("remove", path, errno));
    if (!S_ISDIR(st.st_mode)) {
        if (::unlink(path.c_str()) != 0) return fail(failure("remove", path, errno));
        return {};
    }
    if (!recursive) {
        if (::rmdir(path.c_str()) != 0) return fail(failure("remove", path, errno));
        return {};
    }
    // remove_all does not follow links inside the tree.
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) return fail(failure("remove", path, ec.value()));
    return {};
}

// Each early return leaves the facts not yet gathered at their defaults. A file that cannot be
// opened for any reason therefore counts as not existing.
FileFacts file_facts(const std::filesystem::path& path) {
    FileFacts facts;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) return facts;
    facts.exists = true;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return facts;
    facts.regular = S_ISREG(st.st_mode);
    facts.executable = (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    char link[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    // readlink adds no terminator and cuts silently, so the length is passed on, and a result that
    // fills the buffer is treated as unknown.
    if (const ssize_t n = ::readlink(self.c_str(), link, sizeof link);
        n > 0 && static_cast<std::size_t>(n) < sizeof link)
        facts.resolved = std::string(link, static_cast<std::size_t>(n));
    if (!facts.regular) return facts;
    char head[4096];
    const ssize_t got = ::pread(fd.get(), head, sizeof head, 0);
    if (got <= 0) return facts;
    const std::string_view text(head, static_cast<std::size_t>(got));
    facts.starts_with_shebang = text.starts_with("#!");
    facts.desktop_entry = starts_desktop_entry(text);
    return facts;
}

}  // namespace oradel::os
