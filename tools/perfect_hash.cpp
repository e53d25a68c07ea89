/*
 * Assigns every key its own slot in a table exactly as large as the key list. Keys are hashed into
 * buckets, and each bucket then searches for one displacement pair that sends all its keys to free
 * slots. If any bucket finds none, the whole attempt is dropped and the build starts over with
 * another hash key.
 */
#include "tools/perfect_hash.h"

#include <algorithm>
#include <numeric>

namespace oradel::tools {

namespace {

constexpr std::uint64_t kFirstHashKey = 0x6F7261646C6B6579ull;
constexpr int kHashKeyAttempts = 64;
constexpr std::size_t kKeysPerBucket = 5;

std::optional<PerfectHash> try_hash_key(const std::vector<std::string>& keys, std::uint64_t hash_key) {
    const auto n = static_cast<std::uint32_t>(keys.size());
    // Rounds up, so 11 keys give (11 + 4) / 5 = 3 buckets.
    const std::size_t bucket_count = (keys.size() + kKeysPerBucket - 1) / kKeysPerBucket;

    std::vector<host::AssetHashes> hashes;
    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        hashes.push_back(host::asset_hashes(keys[i], hash_key));
        buckets[hashes.back().bucket % bucket_count].push_back(i);
    }
    std::vector<std::size_t> order(bucket_count);
    std::iota(order.begin(), order.end(), 0);
    // Largest buckets go first, while most slots are still free; single keys can fill the gaps
    // left at the end.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

    PerfectHash result;
    result.hash_key = hash_key;
    result.displacements.assign(bucket_count, {0, 0});
    result.slot_of_key.assign(keys.size(), 0);
    std::vector<bool> taken(n, false);
    std::vector<std::uint32_t> trial;

    for (std::size_t b : order) {
        const auto& members = buckets[b];
        if (members.empty()) continue;
        bool placed = false;
        // Tries up to n * n pairs per bucket, and the first that fits wins.
        for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
            for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
                trial.clear();
                bool fits = true;
                for (std::size_t k : members) {
                    const std::uint32_t slot = host::asset_slot(hashes[k], {d1, d2}, n);
                    // `taken` covers earlier buckets, `trial` covers collisions inside this one.
                    if (taken[slot] || std::find(trial.begin(), trial.end(), slot) != trial.end()) {
                        fits = false;
                        break;
                    }
                    trial.push_back(slot);
                }
                if (!fits) continue;
                // Slots are claimed only once the whole bucket fits, so a rejected pair leaves
                // nothing to undo.
                for (std::size_t j = 0; j < members.size(); ++j) {
                    taken[trial[j]] = true;
                    result.slot_of_key[members[j]] = trial[j];
                }
                result.displacements[b] = {d1, d2};
                placed = true;
            }
        }
        // Earlier buckets are never moved to make room.
        if (!placed) return std::nullopt;
    }
    return result;
}

}  // namespace

std::optional<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys) {
    if (keys.empty()) return PerfectHash{kFirstHashKey, {}, {}};
    std::uint64_t hash_key = kFirstHashKey;
    for (int attempt = 0; attempt < kHashKeyAttempts; ++attempt) {
        if (auto found = try_hash_key(keys, hash_key)) return found;
        // Each retry key derives from the previous one, so the sequence of attempts is repeatable.
        hash_key = host::mix64(hash_key + 1);
    }
    return std::nullopt;
}

}  // namespace oradel::tools
