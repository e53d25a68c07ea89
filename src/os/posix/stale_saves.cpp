#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "os/document_file.h"
#include "os/posix/unique_fd.h"

namespace oradel::os {

namespace {

constexpr std::string_view kSaveEnd = ".saving";

// ".name." + six letters or digits + ".saving", as FileReplacement names them.
bool names_a_save_of(std::string_view entry, const std::string& document_name) {
    const std::string start = "." + document_name + ".";
    if (entry.size() != start.size() + 6 + kSaveEnd.size()) return false;
    if (entry.substr(0, start.size()) != start || entry.substr(start.size() + 6) != kSaveEnd) return false;
    for (char c : entry.substr(start.size(), 6))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// The lock taken means no process is saving through this file; the name is
// checked to be still that file before it goes.
void remove_if_unlocked(int folder_fd, const char* name) {
    UniqueFd fd(::openat(folder_fd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) return;
    struct stat held {
    }, named{};
    if (::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::geteuid()) return;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
    if (::fstatat(folder_fd, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (named.st_dev != held.st_dev || named.st_ino != held.st_ino) return;
    ::unlinkat(folder_fd, name, 0);
}

}  // namespace

void remove_stale_saves(const std::filesystem::path& path) {
    const std::string document_name = path.filename().string();
    if (document_name.empty()) return;
    DIR* folder = ::opendir(path.parent_path().c_str());
    if (!folder) return;
    while (const dirent* entry = ::readdir(folder)) {
        if (names_a_save_of(entry->d_name, document_name)) remove_if_unlocked(::dirfd(folder), entry->d_name);
    }
    ::closedir(folder);
}

}  // namespace oradel::os
