#pragma once
// Asset addresses: how the page names a local file it wants to show
// ("asset://localhost/" + the percent-encoded path).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "os/posix/unique_fd.h"

namespace oradel::host {

inline constexpr std::string_view kAssetScheme = "asset";
inline constexpr std::string_view kAssetAddressPrefix = "asset://localhost/";

std::string asset_address(const std::filesystem::path& path);

// The absolute local path an address names; nullopt for anything else.
std::optional<std::filesystem::path> asset_path_from_address(std::string_view address);

// A file opened to be answered piece by piece: a shown image may be of any size.
struct LocalFile {
    os::UniqueFd fd;
    std::uint64_t size = 0;
    std::string media_type;
};

// Opens the regular file an asset address names and reads only its first
// bytes, for the media type; the error is the file system's text.
Result<LocalFile> open_local_file(const std::filesystem::path& path);

}  // namespace oradel::host
