#pragma once
// The hash behind the embedded page's perfect-hash map. The build-time generator
// and the run-time lookup must agree on it bit for bit, so both include this file.

#include <cstdint>
#include <string_view>

namespace oradel::host {

struct AssetHashes {
    std::uint32_t bucket;  // picks the displacement pair
    std::uint32_t f1, f2;  // combined with the pair into the slot
};

constexpr std::uint64_t mix64(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

constexpr AssetHashes asset_hashes(std::string_view key, std::uint64_t hash_key) {
    std::uint64_t h = hash_key ^ 0xCBF29CE484222325ull;
    for (unsigned char c : key) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    const std::uint64_t a = mix64(h);
    const std::uint64_t b = mix64(h ^ 0xD6E8FEB86659FD93ull);
    return {static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)};
}

struct Displacement {
    std::uint32_t d1, d2;
};

// Slot of a key in a table of n entries, given its bucket's displacement pair.
constexpr std::uint32_t asset_slot(const AssetHashes& h, Displacement d, std::uint32_t n) {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(d.d1) * h.f1 + d.d2 + h.f2) % n);
}

}  // namespace oradel::host
