#pragma once
// libcurl set-up shared by every HTTP client of the program: the one-time
// global initialisation and handles that always check certificates.

#include <memory>
#include <string>

#include <curl/curl.h>

namespace oradel::support {

// Safe to call from any thread.
void ensure_curl_initialised();

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// A handle for url: http/https only, certificates and host names verified, no
// signals, redirects not followed, errors written to error (CURL_ERROR_SIZE bytes).
// Empty when libcurl cannot create one.
CurlHandle new_checked_handle(const std::string& url, char* error, const char* user_agent);

// The error buffer's text, else libcurl's text for rc.
std::string curl_failure(CURLcode rc, const char* error);

}  // namespace oradel::support
