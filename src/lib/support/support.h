#pragma once
// Support messages: the user's e-mail and message posted as JSON to the
// maker's support service.

#include <chrono>
#include <string>
#include <string_view>

#include "base/result.h"

namespace oradel::host {
class App;
}

namespace oradel::support {

// Blocking; runs on a runtime thread. Fails with the HTTP client's error text
// or "status 404 Not Found" for an answer outside 200..299.
Result<void> support_send(host::App& app, const std::string& email, const std::string& message);

// The compact body with its keys in ascending order.
std::string support_body(std::string_view app_version, std::string_view device_id, const std::string& email,
                         const std::string& message);

// One POST of body to url: certificates checked, no redirects followed, the
// whole request limited to timeout; the answer's body is not read.
Result<void> post_support_message(const std::string& url, const std::string& body, std::chrono::milliseconds timeout);

// Where and how long: the built-in service with 10 s; a test build (ORADEL_TEST_BUILD)
// reads ORADEL_SUPPORT_URL (base URL) and ORADEL_SUPPORT_TIMEOUT_MS.
struct SupportEndpoint {
    std::string url;  // base URL + "/api/support"
    std::chrono::milliseconds timeout;
};
SupportEndpoint support_endpoint();

}  // namespace oradel::support
