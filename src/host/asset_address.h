#pragma once
// Asset addresses: how the page names a local file it wants to show
// ("asset://localhost/" + the percent-encoded path).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace oradel::host {

inline constexpr std::string_view kAssetScheme = "asset";
inline constexpr std::string_view kAssetAddressPrefix = "asset://localhost/";

std::string asset_address(const std::filesystem::path& path);

// The absolute local path an address names; nullopt for anything else.
std::optional<std::filesystem::path> asset_path_from_address(std::string_view address);

struct LocalFile {
    std::string body;
    std::string media_type;
};

// Reads the file an asset address names; the error is the file system's text.
Result<LocalFile> read_local_file(const std::filesystem::path& path);

}  // namespace oradel::host
