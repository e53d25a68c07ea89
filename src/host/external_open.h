#pragma once
// Hands an address to the desktop's default handler (xdg-open), for window.open.

#include <string>

#include "base/result.h"

namespace oradel::host {

// Only http, https and mailto addresses: the page cannot start local programs this way.
bool openable_externally(const std::string& url);

// Starts xdg-open with the address as its one argument, without a shell; not waited for.
Result<void> open_externally(const std::string& url);

}  // namespace oradel::host
