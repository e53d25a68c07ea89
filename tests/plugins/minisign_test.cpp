/*
 * Checks key parsing, signature parsing and file verification against signatures made by the
 * minisign program itself. Two key pairs are made once and shared by the tests, which sign files
 * in a common temporary folder. verify() chains both parsers and the file check, so a test sees
 * the first error met.
 */
#include "host/plugins/minisign.h"

#include <gtest/gtest.h>

#include "config/builtin_config.h"
#include "tests/plugins/fake_app.h"
#include "tests/plugins/minisign_tool.h"

using namespace oradel::host;
using namespace oradel::testing;

namespace {

std::string decode64(const std::string& text) {
    // Base64 text is longer than the bytes it stands for, so this is room enough; len then tells
    // where to cut.
    std::string out(text.size(), '\0');
    std::size_t len = 0;
    sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr, &len,
                      nullptr, sodium_base64_VARIANT_ORIGINAL);
    out.resize(len);
    return out;
}

class MinisignTest : public ::testing::Test {
protected:
    // Runs once for the suite, since making a key starts a program. The folder comes first because
    // both key folders lie inside it.
    static void SetUpTestSuite() {
        dir = new TempDir();
        key = new MinisignKey(dir->path() / "k1");
        other = new MinisignKey(dir->path() / "k2");
    }
    static void TearDownTestSuite() {
        delete key;
        delete other;
        delete dir;
    }

    oradel::Result<void> verify(const std::string& pubkey, const std::string& sig, const std::filesystem::path& file) {
        auto k = parse_minisign_public_key(pubkey);
        if (!k) return oradel::fail(k.error());
        auto s = parse_minisign_signature(sig);
        if (!s) return oradel::fail(s.error());
        return verify_minisign_file(k.value(), s.value(), file);
    }

    static TempDir* dir;
    static MinisignKey* key;
    static MinisignKey* other;
};

TempDir* MinisignTest::dir = nullptr;
MinisignKey* MinisignTest::key = nullptr;
MinisignKey* MinisignTest::other = nullptr;

}  // namespace

TEST_F(MinisignTest, BuiltInKeyParses) {
    auto k = parse_minisign_public_key(oradel::config::builtin_config().updater.pubkey);
    ASSERT_TRUE(k) << k.error();
    EXPECT_EQ(key_id_text(k.value().key_id), "610B34D239A8554E");
    EXPECT_EQ(oradel::config::builtin_config().updater.pubkey.size(), 152u);
}

TEST_F(MinisignTest, PrehashedAndLegacySignaturesVerify) {
    auto file = dir->path() / "app.bin";
    // The literal is split because a hex escape takes in the hex digits that follow it and would
    // swallow the E. One byte and 18 more make 19.
    write_file(file, std::string("\x7f"
                                 "ELF binary payload",
                                 19));
    EXPECT_TRUE(verify(key->pubkey(), key->sign(file), file));
    EXPECT_TRUE(verify(key->pubkey(), key->sign(file, true), file));
    // The signature file's own text is accepted too.
    EXPECT_TRUE(verify(key->pubkey(), decode64(key->sign(file)), file));
}

TEST_F(MinisignTest, FailuresAreTold) {
    auto file = dir->path() / "app2.bin";
    write_file(file, "release 0.1.13");
    const auto good = key->sign(file);

    auto wrong = verify(other->pubkey(), good, file);
    ASSERT_FALSE(wrong);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // allows details after it.
    EXPECT_EQ(wrong.error().rfind("the update is signed with another key", 0), 0u) << wrong.error();

    // Signed before the text changes, so both signatures cover the original and the one added
    // character must break both.
    auto legacy = key->sign(file, true);
    write_file(file, "release 0.1.13!");
    auto tampered = verify(key->pubkey(), good, file);
    ASSERT_FALSE(tampered);
    EXPECT_EQ(tampered.error(), "the update's signature does not match the downloaded file");
    EXPECT_FALSE(verify(key->pubkey(), legacy, file));
    // Restored, so that the next failure can come from the altered comment alone.
    write_file(file, "release 0.1.13");

    auto text = decode64(good);
    // The search text is 18 characters long, so this is where the comment's content begins.
    // Replacing the nine letters of "timestamp" makes it read timestamp:9999999999:1765000000.
    auto at = text.find("\ntrusted comment: ") + 18;
    text.replace(at, 9, "timestamp:9999999999");
    auto comment = verify(key->pubkey(), base64(text), file);
    ASSERT_FALSE(comment);
    EXPECT_EQ(comment.error(), "the update's signature has an altered trusted comment");

    EXPECT_EQ(parse_minisign_signature("bm90IGEgc2lnbmF0dXJl").error(),
              "invalid update signature: not a minisign signature");
    EXPECT_FALSE(parse_minisign_public_key("garbage"));
}
