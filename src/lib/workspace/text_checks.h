#pragma once

#include <string_view>

namespace oradel::workspace {

// The system's calls end a text at NUL, so such a text would name something else.
inline bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace oradel::workspace
