/*
 * Builds libcurl handles that share one set of transfer rules, and words their failures.
 */
#include "lib/support/curl_setup.h"

#include <mutex>

namespace oradel::support {

void ensure_curl_initialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHandle new_checked_handle(const std::string& url, char* error, const char* user_agent) {
    ensure_curl_initialised();
    CurlHandle curl(curl_easy_init(), curl_easy_cleanup);
    // A null handle goes back unconfigured, so callers must test it.
    if (!curl) return curl;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // libcurl keeps this pointer: the buffer needs CURL_ERROR_SIZE bytes and must outlive the
    // handle's use.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent);
    return curl;
}

std::string curl_failure(CURLcode rc, const char* error) {
    // An empty buffer means no detail was written, so the generic text for rc stands in.
    return error[0] ? std::string(error) : curl_easy_strerror(rc);
}

}  // namespace oradel::support
