#include "host/asset_address.h"

#include "host/media_type.h"
#include "host/percent_encoding.h"
#include "os/readable_file.h"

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
    // The content's signature decides where it shows one; a few bytes are enough.
    auto opened = os::open_readable_file(path, 64);
    if (!opened) return fail(opened.error());
    LocalFile file;
    file.media_type = media_type_for(path.string(), opened.value().head);
    file.size = opened.value().size;
    file.fd = std::move(opened.value().fd);
    return file;
}

}  // namespace oradel::host
