#pragma once
// A regular file opened to be read piece by piece: a file the page shows may
// be of any size, so only its first bytes are read at once.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/result.h"
#include "os/posix/unique_fd.h"

namespace oradel::os {

struct ReadableFile {
    UniqueFd fd;
    std::uint64_t size = 0;
    std::string head;  // the first bytes, as many as were asked for and the file holds
};

// Opens the regular file at path (a folder, a device or a pipe is refused)
// and reads its first head_bytes; the error is the system's text.
Result<ReadableFile> open_readable_file(const std::filesystem::path& path, std::size_t head_bytes);

}  // namespace oradel::os
