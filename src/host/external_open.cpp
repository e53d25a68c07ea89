/*
 * Lets an address through to the system's handler only when its scheme is on a short list.
 */
#include "host/external_open.h"

#include <algorithm>
#include <cctype>

#include "os/open_address.h"

namespace oradel::host {

bool openable_externally(const std::string& url) {
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("mailto:");
}

Result<void> open_externally(const std::string& url) {
    if (!openable_externally(url)) return fail("refusing to open " + url);
    return os::open_with_system_handler(url);
}

}  // namespace oradel::host
