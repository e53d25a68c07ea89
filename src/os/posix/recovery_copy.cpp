/*
 * Keeps a saved copy of a document's text in a private folder, under a name hashed from the
 * document's path. Writing puts the path in front of the text; reading compares that path and
 * treats a mismatch as no copy. Discarding goes through the same read first, so it removes a file
 * only when it belongs to the given path.
 */
#include "os/posix/recovery_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "os/document_file.h"
#include "os/file_access.h"
#include "os/private_files.h"

namespace oradel::os {

namespace fs = std::filesystem;

namespace {

// FNV-1a: a short, stable file name per path; the path inside settles a clash.
std::string name_for(const fs::path& path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : path.string()) hash = (hash ^ c) * 1099511628211ull;
    char name[32];
    // 16 hex digits, ".saved" and the NUL take 23 of the 32 bytes.
    std::snprintf(name, sizeof name, "%016llx.saved", static_cast<unsigned long long>(hash));
    return name;
}

void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

fs::path recovery_copy_path(const fs::path& folder, const fs::path& path) { return folder / name_for(path); }

Result<void> write_recovery_copy(const fs::path& folder, const fs::path& path, std::string_view text) {
    if (auto made = create_private_folders(folder); !made) return made;
    std::string content = path.string();
    content.push_back('\0');
    content.append(text);
    return write_private_file(recovery_copy_path(folder, path), content);
}

Result<std::optional<std::string>> read_recovery_copy(const fs::path& folder, const fs::path& path) {
    const fs::path copy = recovery_copy_path(folder, path);
    if (!path_exists(copy)) return std::optional<std::string>();
    std::string content;
    auto read = read_file_chunks(copy, [&](const std::uint8_t* bytes, std::size_t size) {
        content.append(reinterpret_cast<const char*>(bytes), size);
    });
    if (!read) return fail(read.error());
    const std::string owner = path.string();
    // The size test comes first so that the index of the NUL is in range. For path "/a" and text
    // "hi" the content has 5 bytes, the NUL is at 2 and the text starts at 3. An empty text gives
    // 3 bytes and is returned as an empty string, not as a missing copy.
    if (content.size() <= owner.size() || content.compare(0, owner.size(), owner) != 0 || content[owner.size()] != '\0')
        return std::optional<std::string>();
    return std::optional<std::string>(content.substr(owner.size() + 1));
}

Result<void> discard_recovery_copy(const fs::path& folder, const fs::path& path) {
    const fs::path copy = recovery_copy_path(folder, path);
    // Another path's copy under the same name stays.
    auto held = read_recovery_copy(folder, path);
    if (!held) return fail(held.error());
    if (!held.value()) return {};
    if (::unlink(copy.c_str()) != 0 && errno != ENOENT) return fail(os_error_text(errno));
    // Flushes the removal itself, so that the copy does not come back after a crash.
    sync_folder(folder);
    return {};
}

}  // namespace oradel::os
