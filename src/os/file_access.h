#pragma once
// Reading, writing, creating and removing files for the file plug-in, on
// checked absolute paths; errors in the plug-in's wording.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace oradel::os {

struct WriteOptions {
    bool append = false;
    bool create = true;
    bool create_new = false;
    unsigned mode = 0666;  // for a new file, before the umask
};

struct MkdirOptions {
    bool recursive = false;
    unsigned mode = 0777;
};

// Larger documents are refused before anything is read.
inline constexpr std::uint64_t kMaxTextFileBytes = 256ull << 20;

// Reads a regular file of valid UTF-8; anything else (a device, a pipe, a
// socket, also through a link) is refused before reading.
Result<std::string> read_text_file(const std::filesystem::path& path);
// Writes in place (the file keeps its inode, links and permissions).
Result<void> write_file(const std::filesystem::path& path, std::string_view bytes, const WriteOptions& options);
bool path_exists(const std::filesystem::path& path);
// Hands the file's bytes to chunk piece by piece; the error is the system's text.
Result<void> read_file_chunks(const std::filesystem::path& path,
                              const std::function<void(const std::uint8_t*, std::size_t)>& chunk);
Result<void> make_directory(const std::filesystem::path& path, const MkdirOptions& options);
Result<void> remove_path(const std::filesystem::path& path, bool recursive);

// What the system handler would be given: checked on one open descriptor, so
// the answer is about one file even if the path is swapped meanwhile.
struct FileFacts {
    bool exists = false;
    bool regular = false;
    bool executable = false;  // any execute bit
    bool starts_with_shebang = false;
    bool desktop_entry = false;      // a launcher by its content, whatever its name
    std::filesystem::path resolved;  // the file opened, links resolved; empty when unknown
};
FileFacts file_facts(const std::filesystem::path& path);

}  // namespace oradel::os
