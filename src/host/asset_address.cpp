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

Result<LocalFile> open_local_file(const std::filesystem::path& path) {
    os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) return fail(os_error_text(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(os_error_text(errno));
    if (!S_ISREG(st.st_mode)) return fail(os_error_text(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
    // The content's signature decides where it shows one; a few bytes are enough.
    char head[64];
    ssize_t n;
    while ((n = ::pread(fd.get(), head, sizeof head, 0)) < 0 && errno == EINTR) {}
    if (n < 0) return fail(os_error_text(errno));
    LocalFile file;
    file.media_type = media_type_for(path.string(), std::string_view(head, static_cast<std::size_t>(n)));
    file.size = static_cast<std::uint64_t>(st.st_size);
    file.fd = std::move(fd);
    return file;
}

}  // namespace oradel::host
