/*
 * Copies the base into owned strings, then applies the overrides in order; a null base simply
 * starts empty.
 */
#include "pty/environment_block.h"

#include <algorithm>
#include <string_view>

namespace oradel::pty {

namespace {

bool representable(const std::string& name, const std::string& value) {
    // The length 2 keeps the NUL in the searched set; without it the literal would end at "=".
    return !name.empty() && name.find_first_of(std::string_view("=\0", 2)) == std::string::npos &&
           value.find('\0') == std::string::npos;
}

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

std::vector<std::string> environment_block(char* const* base,
                                           const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> block;
    for (char* const* p = base; p && *p; ++p) block.emplace_back(*p);
    for (const auto& [name, value] : overrides) {
        if (!representable(name, value)) continue;
        // Base A=1, A=2 with override A=3 ends as one A=3, placed last.
        std::erase_if(block, [&](const std::string& entry) { return name_of(entry) == name; });
        block.push_back(name + "=" + value);
    }
    return block;
}

}  // namespace oradel::pty
