#pragma once
// The page files carried inside the program: brotli-compressed bytes found by
// exact key through a perfect-hash map made at build time.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "host/asset_hash.h"

namespace oradel::host {

struct AssetFile {
    std::string_view key;                      // "/" + path relative to the page build folder
    std::span<const std::uint8_t> compressed;  // brotli
    std::size_t original_size;
};

class AssetTable {
public:
    constexpr AssetTable(std::uint64_t hash_key, std::span<const Displacement> displacements,
                         std::span<const AssetFile> files, std::span<const std::string_view> script_digests)
        : hash_key_(hash_key), displacements_(displacements), files_(files), script_digests_(script_digests) {}

    // One hash, one displacement step, one key comparison; allocates nothing.
    const AssetFile* find(std::string_view key) const {
        if (files_.empty() || displacements_.empty()) return nullptr;
        const AssetHashes h = asset_hashes(key, hash_key_);
        const Displacement d = displacements_[h.bucket % displacements_.size()];
        const AssetFile& file = files_[asset_slot(h, d, static_cast<std::uint32_t>(files_.size()))];
        return file.key == key ? &file : nullptr;
    }

    std::span<const AssetFile> files() const { return files_; }
    // "'sha256-<base64>'" of every script file, in ascending key order.
    std::span<const std::string_view> script_digests() const { return script_digests_; }
    std::uint64_t hash_key() const { return hash_key_; }
    std::size_t displacement_count() const { return displacements_.size(); }

private:
    std::uint64_t hash_key_;
    std::span<const Displacement> displacements_;
    std::span<const AssetFile> files_;
    std::span<const std::string_view> script_digests_;
};

// The table generated from the page build (library oradel_assets).
const AssetTable& embedded_assets();

}  // namespace oradel::host
