#pragma once
// Semantic versions of releases: MAJOR.MINOR.PATCH with an optional pre-release
// and build part; precedence as semantic versioning defines it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oradel::host {

struct SemanticVersion {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre_release;  // dot-separated identifiers
    std::string build;                     // ignored for precedence
};

// Accepts one leading "v" ("v1.2.3"), as release descriptions often carry it.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);
// Negative, zero or positive like strcmp.
int compare_versions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace oradel::host
