#pragma once
// Everything the window shell needs to start, fixed when the program is built.

#include <cstdint>
#include <optional>
#include <string_view>

namespace oradel::config {

struct WindowConfig {
    std::string_view label;
    bool create;
    std::string_view url;
    std::string_view title;
    int width, height;
    int min_width, min_height;
    bool center;
    bool maximized;
    bool visible, focus, focusable;
    bool decorations;
    bool resizable, maximizable, minimizable, closable;
    bool fullscreen, transparent;
    bool drag_drop_enabled;
    bool zoom_hotkeys_enabled;
    bool use_https_scheme;
};

struct SemVer {
    std::uint64_t major, minor, patch;
    friend auto operator<=>(const SemVer&, const SemVer&) = default;
};

struct UpdaterSettings {
    std::string_view endpoint;  // the one address the updater asks
    std::string_view pubkey;    // base64 of a minisign public-key file
};

struct BuiltInConfig {
    std::string_view product_name;
    std::string_view version;
    std::string_view identifier;
    WindowConfig main_window;
    std::string_view asset_scope;  // path pattern served through asset addresses
    std::string_view dev_url;      // development builds only
    std::string_view page_build_folder;
    UpdaterSettings updater;
};

struct PackageInfo {
    std::string_view name;
    SemVer version;
};

// Parses "MAJOR.MINOR.PATCH" without a pre-release or build part.
std::optional<SemVer> parse_semver(std::string_view text);

const BuiltInConfig& builtin_config();

}  // namespace oradel::config
