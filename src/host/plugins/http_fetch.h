#pragma once
// The updater's HTTP client (libcurl): the release description and the download.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"

namespace oradel::host {

// Update addresses use HTTPS; plain HTTP only to the loopback interface.
Result<void> check_update_url(const std::string& url);

struct FetchedBody {
    long status = 0;
    std::string body;
};

// GET into memory, following redirects to HTTPS addresses; a body beyond
// max_body fails the request.
Result<FetchedBody> fetch_text(const std::string& url, std::chrono::seconds timeout, std::size_t max_body);

struct DownloadHandlers {
    // Once, before the first chunk: the announced length, if any.
    std::function<void(std::optional<std::uint64_t> total)> started;
    // Each chunk of the body; returning an error text stops the download with it.
    std::function<std::optional<std::string>(const char* data, std::size_t size)> chunk;
};

// GET streamed to the handlers; redirects to HTTPS addresses are followed.
// A status outside 200..299 fails with "status 404 Not Found".
Result<void> download(const std::string& url, const DownloadHandlers& handlers);

}  // namespace oradel::host
