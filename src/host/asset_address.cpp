#include "host/asset_address.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/media_type.h"
#include "host/percent_encoding.h"

namespace oradel::host {

std::string asset_address(const std::filesystem::path& path) {
    return std::string(kAssetAddressPrefix) + percent_encode(path.string());
}

std::optional<std::filesystem::path> asset_path_from_address(std::string_view address) {
    if (!address.starts_with(kAssetAddressPrefix)) return std::nullopt;
    auto rest = address.substr(kAssetAddressPrefix.size());
    // The page escapes "?" and "#" inside paths, so a raw one starts a query or fragment.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string decoded = percent_decode(rest);
    if (decoded.empty()) return std::nullopt;
    // The page encodes absolute paths whole ("%2Fhome%2F..."); a raw one-slash form also arrives.
    if (decoded.front() != '/') decoded.insert(decoded.begin(), '/');
    if (decoded.find('\0') != std::string::npos) return std::nullopt;
    return std::filesystem::path(decoded);
}

Result<LocalFile> read_local_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(os_error_text(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return fail(os_error_text(err));
    }
    LocalFile file;
    file.body.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return fail(os_error_text(err));
        }
        file.body.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    file.media_type = media_type_for(path.string(), file.body);
    return file;
}

}  // namespace oradel::host
