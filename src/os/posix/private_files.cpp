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

std::optional<std::string> unsafe_private_path(const std::filesystem::path& home, const std::filesystem::path& below) {
    const auto writable_by_others = [](const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; };
    struct stat st {};
    // The home folder may itself be reached through a link (/home -> /usr/home).
    if (::stat(home.c_str(), &st) != 0) return home.string() + ": " + os_error_text(errno);
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return home.string() + " is owned by another user";
    if (writable_by_others(st)) return home.string() + " is writable by others";
    std::filesystem::path current = home;
    for (const auto& part : below) {
        current /= part;
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno == ENOENT) return std::nullopt;  // the rest is created private
            return current.string() + ": " + os_error_text(errno);
        }
        if (S_ISLNK(st.st_mode)) return current.string() + " is a link";
        if (!S_ISDIR(st.st_mode)) return std::nullopt;  // creating the folder fails on it
        if (st.st_uid != ::geteuid()) return current.string() + " is owned by another user";
        if (writable_by_others(st)) return current.string() + " is writable by others";
    }
    return std::nullopt;
}

Result<void> write_private_file(const std::filesystem::path& path, std::string_view content) {
    auto file = FileReplacement::begin(path, path.filename().string() + ".tmp-", "");
    if (!file) return fail(file.error());
    if (auto wrote = file.value().write(content); !wrote) return wrote;
    if (auto done = file.value().finish(0600); !done) return done;
    return file.value().commit();
}

}  // namespace oradel::os
