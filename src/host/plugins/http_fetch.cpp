/*
 * Runs the updater's GET requests with libcurl, either collecting a limited body in memory or
 * passing it on chunk by chunk. Both block until the transfer ends and share one pattern: a state
 * object on the stack goes to a write callback, which stops the transfer by returning 0 and notes
 * the reason in the state. That reason is read before curl's own result, which would only report a
 * failed write. check_update_url is a separate step for the caller, and redirects are restricted
 * by a curl option instead.
 */
#include "host/plugins/http_fetch.h"

#include <memory>

#include <curl/curl.h>

#include "lib/support/curl_setup.h"
#include "lib/support/http_status.h"

namespace oradel::host {

namespace {

using support::curl_failure;

// The error buffer must outlive the handle; callers declare it first for that reason. The 30
// seconds cover only connecting, not the transfer.
support::CurlHandle new_handle(const std::string& url, char* error) {
    auto curl = support::new_checked_handle(url, error, "oradel-updater");
    if (curl) curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
    return curl;
}

struct FetchState {
    std::string body;
    std::size_t max;
    bool too_large = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<FetchState*>(user);
    // Checked before appending, so the body never grows beyond max. With max 10 and 8 bytes held,
    // a chunk of 2 is kept and a chunk of 3 stops the transfer.
    if (state->body.size() + size * count > state->max) {
        state->too_large = true;
        return 0;
    }
    state->body.append(data, size * count);
    return size * count;
}

struct DownloadState {
    CURL* curl;
    const DownloadHandlers* handlers;
    bool started = false;
    std::optional<std::string> stopped;  // why the transfer was stopped

    // Runs at the first chunk, when the final status is known, and again after the transfer in
    // case no chunk came. Only the first call does the work; later ones return true even after a
    // refusal, so stopped must be looked at first.
    bool start() {
        if (started) return true;
        started = true;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) {
            stopped = "status " + support::status_text(status);
            return false;
        }
        // Stays negative when the server announces no length, which is passed on as no value; 0 is
        // a real length. The started handler may be left empty, but chunk is called without a test
        // and must be set.
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (handlers->started)
            handlers->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                          : std::nullopt);
        return true;
    }
};

std::size_t stream(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<DownloadState*>(user);
    if (!state->start()) return 0;
    if (auto problem = state->handlers->chunk(data, size * count)) {
        state->stopped = std::move(problem);
        return 0;
    }
    return size * count;
}

}  // namespace

Result<void> check_update_url(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    // With no flags set, curl rejects an address that has no scheme instead of guessing one.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return fail("invalid update address: " + url);
    char* scheme = nullptr;
    char* host = nullptr;
    curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0);
    std::string s = scheme ? scheme : "", h = host ? host : "";
    curl_free(scheme);
    curl_free(host);
    if (s == "https") return {};
    if (s == "http" && (h == "127.0.0.1" || h == "localhost" || h == "[::1]")) return {};
    return fail("update addresses must use HTTPS: " + url);
}

// A status such as 404 is not a failure here: it is returned in the result with its body, and the
// caller must check it.
Result<FetchedBody> fetch_text(const std::string& url, std::chrono::seconds timeout, std::size_t max_body) {
    char error[CURL_ERROR_SIZE] = {};
    auto curl = new_handle(url, error);
    if (!curl) return fail("could not create the HTTP client");
    FetchState state{{}, max_body};
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Limits the whole request, redirects and body included; to curl, 0 means no limit.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &state);
    CURLcode rc = curl_easy_perform(curl.get());
    if (state.too_large) return fail("the update server's answer is too large");
    if (rc != CURLE_OK) return fail(curl_failure(rc, error));
    FetchedBody out;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &out.status);
    out.body = std::move(state.body);
    return out;
}

Result<void> download(const std::string& url, const DownloadHandlers& handlers) {
    char error[CURL_ERROR_SIZE] = {};
    auto curl = new_handle(url, error);
    if (!curl) return fail("could not create the HTTP client");
    DownloadState state{curl.get(), &handlers, false, std::nullopt};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // A stalled transfer ends after a minute without progress instead of a total limit.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, stream);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &state);
    CURLcode rc = curl_easy_perform(c);
    // A refused status or a handler's error also makes curl return a write error, so the stored
    // text goes first.
    if (state.stopped) return fail(*state.stopped);
    if (rc != CURLE_OK) return fail(curl_failure(rc, error));
    if (!state.start()) return fail(*state.stopped);  // an empty body still has a status
    return {};
}

}  // namespace oradel::host
