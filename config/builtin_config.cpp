/*
 * Holds the program's fixed settings as one compile-time constant and turns a three-part version
 * text into numbers. builtin_config hands out a reference to that constant, whose text fields are
 * views of string literals, so both stay valid for the whole run. parse_semver cuts its text at
 * the dots and leaves each piece to parse_number.
 */
#include "config/builtin_config.h"

#include <charconv>

namespace oradel::config {

namespace {

constexpr BuiltInConfig kConfig{
    .product_name = "oradel",
    .version = "0.1.12",
    .identifier = "com.merovast.oradel",
    .main_window =
        {
            .label = "main",
            .create = true,
            .url = "index.html",
            .title = "Oradel",
            .width = 1200,
            .height = 800,
            .min_width = 600,
            .min_height = 400,
            .center = false,
            .maximized = true,
            .visible = true,
            .focus = true,
            .focusable = true,
            .decorations = true,
            .resizable = true,
            .maximizable = true,
            .minimizable = true,
            .closable = true,
            .fullscreen = false,
            .transparent = false,
            .drag_drop_enabled = false,
            .zoom_hotkeys_enabled = false,
            .use_https_scheme = false,
        },
    .asset_scope = "**",
    .dev_url = "http://127.0.0.1:1420/",
    .page_build_folder = "../dist",
    .updater =
        {
            .endpoint = "https://releases.merovast.app/oradel/latest.json",
            .pubkey = "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNjEwQjM0RDIzOUE4NTU0RQpSV1JPVmFnNTBq"
                      "UUxZZmxoTkg0SWRkVGFxOXovNTB0Y3FiTWZOeVl0TXFDWWt3NUYyekNxcWp1bAo=",
        },
};

bool parse_number(std::string_view part, std::uint64_t& out) {
    // A zero may stand alone but not lead: "0" passes, "01" and an empty part do not.
    if (part.empty() || (part.size() > 1 && part[0] == '0')) return false;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    // from_chars stops at the first character that is no digit, so the end check rejects "12-rc".
    // A value too large for 64 bits sets ec.
    return ec == std::errc() && ptr == part.data() + part.size();
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
    std::uint64_t parts[3];
    for (int i = 0; i < 3; ++i) {
        auto dot = i < 2 ? text.find('.') : std::string_view::npos;
        if (i < 2 && dot == std::string_view::npos) return std::nullopt;
        if (!parse_number(text.substr(0, dot), parts[i])) return std::nullopt;
        text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    }
    return SemVer{parts[0], parts[1], parts[2]};
}

const BuiltInConfig& builtin_config() { return kConfig; }

}  // namespace oradel::config
