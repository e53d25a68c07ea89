#pragma once
// The endpoint's authorisation token.

#include <optional>
#include <string>

namespace oradel::ide {

// A random version-4 UUID from the kernel's random source, 36 lower-case
// characters; nullopt when the source fails.
std::optional<std::string> random_uuid_v4();

}  // namespace oradel::ide
