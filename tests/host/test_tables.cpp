/*
 * Builds an asset table from a map of names to bodies: it hashes the keys, compresses each body
 * with Brotli and places each entry in the slot the hash gives it. One heap object holds the table
 * together with the arrays it is built from.
 */
#include "tests/host/test_tables.h"

#include <brotli/encode.h>

#include <stdexcept>
#include <vector>

#include "tools/perfect_hash.h"

namespace oradel::host::testing {

struct OwnedTable {
    std::vector<std::string> keys;
    std::vector<std::vector<std::uint8_t>> data;
    std::vector<AssetFile> files;
    std::vector<Displacement> displacements;
    std::vector<std::string_view> digests;
    // Declared last so that it is destroyed first, before the arrays it was built from.
    std::unique_ptr<AssetTable> table;
};

std::shared_ptr<const AssetTable> make_table(const std::map<std::string, std::string>& files) {
    auto owned = std::make_shared<OwnedTable>();
    for (const auto& [key, body] : files) owned->keys.push_back(key);
    auto phf = tools::build_perfect_hash(owned->keys);
    if (!phf) throw std::runtime_error("no perfect hash");
    owned->files.resize(files.size());
    owned->data.resize(files.size());
    std::size_t i = 0;
    // Same map order as the key list, so i names one file throughout: if slot_of_key[0] is 2, the
    // first file's entry goes to files[2] while its bytes stay in data[0].
    for (const auto& [key, body] : files) {
        auto& out = owned->data[i];
        std::size_t size = BrotliEncoderMaxCompressedSize(body.size()) + 16;
        out.resize(size);
        // size goes in as the buffer's capacity and comes back as the compressed length, which the
        // second resize trims to.
        BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                              reinterpret_cast<const std::uint8_t*>(body.data()), &size, out.data());
        out.resize(size);
        owned->files[phf->slot_of_key[i]] = AssetFile{owned->keys[i], out, body.size()};
        ++i;
    }
    owned->displacements = phf->displacements;
    owned->table = std::make_unique<AssetTable>(phf->hash_key, owned->displacements, owned->files, owned->digests);
    // The aliasing constructor points at the table but shares ownership of the whole OwnedTable.
    return std::shared_ptr<const AssetTable>(owned, owned->table.get());
}

}  // namespace oradel::host::testing
