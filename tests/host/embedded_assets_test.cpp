// The table generated from the real page build.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "host/asset_table.h"
#include "host/page_server.h"

namespace oradel::host {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Builds a hash source as a content security policy writes it, quotes included. The 32 digest
// bytes become 44 base64 characters and a closing zero, which fit the buffer of 64; n leaves the
// zero out.
std::string digest(const std::string& bytes) {
    unsigned char d[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d);
    unsigned char b64[64];
    const int n = EVP_EncodeBlock(b64, d, SHA256_DIGEST_LENGTH);
    return "'sha256-" + std::string(reinterpret_cast<char*>(b64), n) + "'";
}

TEST(EmbeddedAssets, HoldsEveryFileOfThePageBuild) {
    const fs::path dist = ORADEL_PAGE_DIST;
    const AssetTable& table = embedded_assets();
    std::set<std::string> keys;
    std::vector<std::string> expected_digests;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file()) continue;
        // Keys are paths below the build folder with a leading slash, so assets/a.js there becomes
        // /assets/a.js.
        const std::string key = "/" + entry.path().lexically_relative(dist).generic_string();
        keys.insert(key);
        const AssetFile* file = table.find(key);
        ASSERT_NE(file, nullptr) << key;
        const std::string bytes = read(entry.path());
        EXPECT_EQ(decompress_asset(*file).value(), bytes) << key;
        // Compression may enlarge tiny or incompressible files, so 16 bytes of overhead are
        // allowed.
        EXPECT_LE(file->compressed.size(), bytes.size() + 16) << key;
    }
    // The loop showed that each file on disk is in the table; equal counts show that the table
    // holds nothing else.
    EXPECT_EQ(table.files().size(), keys.size());
    EXPECT_TRUE(keys.contains("/index.html"));
    // One displacement per five keys, rounded up: 11 keys give 15 / 5 = 3.
    EXPECT_EQ(table.displacement_count(), (keys.size() + 4) / 5);

    // The leading slash has to go before joining, since appending an absolute path to dist would
    // replace dist altogether.
    for (const auto& key : keys)
        if (key.ends_with(".js")) expected_digests.push_back(digest(read(dist / key.substr(1))));
    ASSERT_EQ(table.script_digests().size(), expected_digests.size());
    for (std::size_t i = 0; i < expected_digests.size(); ++i)
        EXPECT_EQ(table.script_digests()[i], expected_digests[i]);  // keys ascend, so do the digests
}

TEST(EmbeddedAssets, MissingKeysMiss) {
    const AssetTable& table = embedded_assets();
    // Near misses of real keys: lookup is exact, so it neither adds a slash, nor folds case, nor
    // accepts a folder. Falling back to another document is left to serve_page.
    for (const char* key : {"", "/", "index.html", "/index.htm", "/assets/", "/assets/nosuch.js", "/INDEX.HTML"})
        EXPECT_EQ(table.find(key), nullptr) << key;
}

TEST(EmbeddedAssets, ServesTheStartDocumentAsStored) {
    auto root = serve_page(embedded_assets(), "/");
    ASSERT_TRUE(root.ok());
    EXPECT_EQ(root.value().media_type, "text/html");
    EXPECT_EQ(root.value().body, read(fs::path(ORADEL_PAGE_DIST) / "index.html"));
    EXPECT_NE(root.value().body.find("<title>Oradel</title>"), std::string::npos);
}

}  // namespace
}  // namespace oradel::host
