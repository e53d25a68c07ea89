#pragma once
// Full lower-casing of UTF-8 text for comparisons.

#include <string>
#include <string_view>

namespace oradel::workspace {

// Each character by the Unicode lower-case mapping; "İ" becomes "i" with a
// combining dot above. Input must be valid UTF-8.
std::string unicode_lower(std::string_view text);

}  // namespace oradel::workspace
