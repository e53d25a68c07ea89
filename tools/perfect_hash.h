#pragma once
// Build-time construction of the page's perfect-hash map (hash, displace).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/asset_hash.h"

namespace oradel::tools {

struct PerfectHash {
    std::uint64_t hash_key = 0;
    std::vector<host::Displacement> displacements;
    std::vector<std::size_t> slot_of_key;  // slot_of_key[i]: where keys[i] lives
};

// About five keys per bucket; tries hash keys derived from a fixed start until one works.
std::optional<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys);

}  // namespace oradel::tools
