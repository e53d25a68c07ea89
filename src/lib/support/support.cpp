/*
 * Sends one support message as a single blocking request. support_send gathers the endpoint, the
 * version and the device identifier, support_body turns them and the user's text into JSON, and
 * post_support_message sends that and reduces the outcome to success or an error text. Nothing is
 * remembered in memory here between calls.
 */
#include "lib/support/support.h"

#include <cstdlib>
#include <memory>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "config/builtin_config.h"
#include "host/app.h"
#include "lib/support/curl_setup.h"
#include "lib/support/device_id.h"
#include "lib/support/http_status.h"

namespace oradel::support {

namespace {

constexpr const char* kSupportBaseUrl = "https://support.merovast.app";
constexpr std::chrono::milliseconds kSupportTimeout{10000};

// Claims the full size because libcurl aborts the transfer when a write callback returns a
// different count; without a callback the answer would go to standard output.
std::size_t discard_body(char*, std::size_t size, std::size_t count, void*) { return size * count; }

}  // namespace

SupportEndpoint support_endpoint() {
    SupportEndpoint endpoint{std::string(kSupportBaseUrl) + "/api/support", kSupportTimeout};
#ifdef ORADEL_TEST_BUILD
    // A variable that is set but empty counts as unset, so the built-in value stays.
    if (const char* base = std::getenv("ORADEL_SUPPORT_URL"); base && *base)
        endpoint.url = std::string(base) + "/api/support";
    if (const char* ms = std::getenv("ORADEL_SUPPORT_TIMEOUT_MS"); ms && *ms)
        endpoint.timeout = std::chrono::milliseconds(std::strtol(ms, nullptr, 10));
#endif
    return endpoint;
}

std::string support_body(std::string_view app_version, std::string_view device_id, const std::string& email,
                         const std::string& message) {
    nlohmann::json body = {{"app", "oradel"},
                           {"app_version", std::string(app_version)},
                           {"device_id", std::string(device_id)},
                           {"email", email},
                           {"message", message}};
    // The replace handler turns invalid UTF-8 in the user's text into U+FFFD, where the default
    // handler would throw.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<void> post_support_message(const std::string& url, const std::string& body, std::chrono::milliseconds timeout) {
    // Declared before the handle so that it is destroyed after it: libcurl may write here for as
    // long as the handle lives.
    char error[CURL_ERROR_SIZE] = {};
    auto curl = new_checked_handle(url, error, "oradel");
    if (!curl) return fail("could not create the HTTP client");
    // libcurl keeps only the pointer to this list, so it has to live until the transfer is over.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, "Content-Type: application/json"), curl_slist_free_all);
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // The body is not copied by this option and must outlive curl_easy_perform; the explicit size
    // below spares libcurl from looking for a NUL.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard_body);

    CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) return fail(curl_failure(rc, error));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // A finished transfer can still carry a refusal. Redirects are not followed, so a 302 ends
    // here as a failure too.
    if (status < 200 || status > 299) return fail("status " + status_text(status));
    return {};
}

Result<void> support_send(host::App& app, const std::string& email, const std::string& message) {
    const auto endpoint = support_endpoint();
    const auto body = support_body(config::builtin_config().version, device_id(app.local_data_dir()), email, message);
    return post_support_message(endpoint.url, body, endpoint.timeout);
}

}  // namespace oradel::support
