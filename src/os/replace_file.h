#pragma once
// Replacing a file whole: the new bytes go to a temporary file beside it,
// reach the disk and are renamed over it, so the file holds either the old
// bytes or the new ones, never a part. Errors are the system's texts.
// The temporary file is locked (flock) while it is open, so a reader can tell
// a live save's file from one a crashed save left behind.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace oradel::os {

class FileReplacement {
public:
    // Creates and locks the temporary file beside target, named
    // name_start + six random characters + name_end.
    static Result<FileReplacement> begin(const std::filesystem::path& target, std::string_view name_start,
                                         std::string_view name_end);
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&&) = delete;
    ~FileReplacement();  // removes the temporary file unless committed, then closes it

    const std::filesystem::path& temp_path() const { return temp_; }
    Result<void> write(std::string_view bytes);
    // Gives the file mode (permission bits) and flushes it to disk; the file
    // stays open (and locked) until it is committed or dropped.
    Result<void> finish(unsigned mode);
    // The version (file_version.h) of the temporary file as written, which
    // the target has once it is renamed.
    Result<std::string> version() const;
    // Tries to give the file this group; a group we are not in is no error.
    void try_keep_group(std::uint32_t group);
    // Renames the finished file over the target, flushes the folder and closes the file.
    Result<void> commit();

private:
    FileReplacement(std::filesystem::path target, std::filesystem::path temp, int fd)
        : target_(std::move(target)), temp_(std::move(temp)), fd_(fd) {}
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_;
};

// What a replacement of an existing file has to keep.
struct ReplaceableFile {
    std::filesystem::path file;  // where the path finally points, links followed
    unsigned mode;
    std::uint32_t group;
};

// The file a path names when replacing it by rename is safe and keeps what it
// should: a regular file with one name, ours, that we may write, in a folder
// we may write in. Otherwise none: the caller writes in place.
std::optional<ReplaceableFile> replaceable_file(const std::filesystem::path& path);

}  // namespace oradel::os
