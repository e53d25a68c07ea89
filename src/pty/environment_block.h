#pragma once
// The "NAME=value" list handed to a new program: a base environment with
// variables set on top of it.

#include <string>
#include <utility>
#include <vector>

namespace oradel::pty {

// Each override replaces every base entry of the same name (names compared
// exactly, as POSIX does) and later overrides win. Names that cannot be
// represented (empty, holding "=" or NUL) and values holding NUL are skipped.
std::vector<std::string> environment_block(char* const* base,
                                           const std::vector<std::pair<std::string, std::string>>& overrides);

}  // namespace oradel::pty
