#pragma once
// Percent escapes of addresses ("%2F" and friends).

#include <string>
#include <string_view>

namespace oradel::host {

// Decodes every valid "%XY"; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

// Escapes every byte but the unreserved ones (A-Z a-z 0-9 - _ . ~) and those in keep.
std::string percent_encode(std::string_view text, std::string_view keep = "");

}  // namespace oradel::host
