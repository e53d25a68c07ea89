/*
 * Loops because getrandom may deliver fewer bytes than asked or be interrupted by a signal; after
 * a false return the buffer may be partly filled.
 */
#include "os/random_bytes.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace oradel::os {

bool fill_random_bytes(void* buffer, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::getrandom(bytes + got, size - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace oradel::os
