#pragma once
// The page's web view: its web context with the page and asset schemes,
// persistent website data, the bridge, navigation rules and automation.

#include <string_view>

#include <webkit2/webkit2.h>

namespace oradel::host::gtk {

class GtkApp;

inline constexpr std::string_view kPageScheme = "oradel";
inline constexpr std::string_view kPageOrigin = "oradel://localhost";

// True for addresses of the application's own page.
bool is_page_address(std::string_view uri);

WebKitWebView* create_page_view(GtkApp& app);

}  // namespace oradel::host::gtk
