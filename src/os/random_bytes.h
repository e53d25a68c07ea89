#pragma once
// Random bytes from the system's source, fit for tokens.

#include <cstddef>

namespace oradel::os {

// Fills size bytes; false when the system cannot give them.
bool fill_random_bytes(void* buffer, std::size_t size);

}  // namespace oradel::os
