/*
 * Opens a regular file for reading and returns its descriptor, size and first bytes together. Type
 * and size come from the open descriptor, so they describe the very file that was opened even if
 * the path is replaced meanwhile.
 */
#include "os/readable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace oradel::os {

Result<ReadableFile> open_readable_file(const std::filesystem::path& path, std::size_t head_bytes) {
    // Not blocking: a FIFO under that name must not hold the open.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) return fail(os_error_text(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(os_error_text(errno));
    if (!S_ISREG(st.st_mode)) return fail(os_error_text(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
    std::string head(head_bytes, '\0');
    ssize_t n;
    // pread leaves the file offset at 0 for the later reader. A 10-byte file with head_bytes 512
    // gives a head of 10.
    while ((n = ::pread(fd.get(), head.data(), head.size(), 0)) < 0 && errno == EINTR) {}
    if (n < 0) return fail(os_error_text(errno));
    head.resize(static_cast<std::size_t>(n));
    ReadableFile file;
    file.fd = std::move(fd);
    file.size = static_cast<std::uint64_t>(st.st_size);
    file.head = std::move(head);
    return file;
}

}  // namespace oradel::os
