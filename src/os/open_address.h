#pragma once
// Handing an address to the desktop's handler for it (browser, mail program).

#include <string>

#include "base/result.h"

namespace oradel::os {

// Starts the handler with the address as one argument, no shell, and does not
// wait for it; the caller decides which addresses may go out.
Result<void> open_with_system_handler(const std::string& address);

}  // namespace oradel::os
