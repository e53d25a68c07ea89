/*
 * Checks how environment_block lays name and value overrides over a null-terminated base array,
 * giving NAME=value strings. Results are compared sorted, so the order of the block is left open.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pty/environment_block.h"

namespace oradel::pty {
namespace {

std::vector<std::string> sorted(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    return items;
}

TEST(EnvironmentBlock, SetsOverridesOnTopOfTheBase) {
    char path[] = "PATH=/bin", term[] = "TERM=vt100", mixed[] = "Path=kept", plain[] = "A=1";
    char* base[] = {path, term, mixed, plain, nullptr};
    // Names are case-sensitive, so Path stays beside PATH. An empty name, a name with '=' and a
    // value holding a NUL are dropped.
    const auto block = environment_block(base, {{"TERM", "xterm-256color"},
                                                {"PATH", "/usr/bin"},
                                                {"NEW", "x=y"},
                                                {"NEW", "later wins"},
                                                {"", "no name"},
                                                {"BAD=NAME", "v"},
                                                {"NUL", std::string("a\0b", 3)}});
    EXPECT_EQ(sorted(block), sorted({"Path=kept", "A=1", "TERM=xterm-256color", "PATH=/usr/bin", "NEW=later wins"}));
}

TEST(EnvironmentBlock, EmptyBaseAndNoOverrides) {
    char* base[] = {nullptr};
    EXPECT_TRUE(environment_block(base, {}).empty());
    // A null base counts as empty, and an empty value still sets the variable.
    EXPECT_EQ(environment_block(nullptr, {{"A", ""}}), std::vector<std::string>{"A="});
}

}  // namespace
}  // namespace oradel::pty
