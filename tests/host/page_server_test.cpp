/*
 * Checks how a page request becomes an answer: the request path gives a list of keys, the first
 * one found in the asset table is decompressed and served, and its media type comes from the
 * content or else the extension. The table's lookup and the percent coding of paths are tested on
 * their own as well. Small tables built in memory take the place of the real page build.
 */
#include <gtest/gtest.h>

#include "host/media_type.h"
#include "host/page_server.h"
#include "host/percent_encoding.h"
#include "tests/host/test_tables.h"

namespace oradel::host {
namespace {

TEST(PageLookupKeys, TriesThePathThenHtmlThenIndexThenTheStartDocument) {
    struct Case {
        const char* request;
        std::vector<std::string> keys;
    };
    // A path p gives p, p.html, p/index.html and last the start document. The empty path counts as
    // /index.html, and the repeated key this causes is not removed.
    const Case cases[] = {
        {"/", {"/index.html", "/index.html.html", "/index.html/index.html", "/index.html"}},
        {"", {"/index.html", "/index.html.html", "/index.html/index.html", "/index.html"}},
        {"/index.html", {"/index.html", "/index.html.html", "/index.html/index.html", "/index.html"}},
        {"/docs/", {"/docs", "/docs.html", "/docs/index.html", "/index.html"}},
        {"/assets/a%20b.js", {"/assets/a b.js", "/assets/a b.js.html", "/assets/a b.js/index.html", "/index.html"}},
        // Only one trailing slash goes, and it goes before decoding.
        {"/x//", {"/x/", "/x/.html", "/x//index.html", "/index.html"}},
        {"/x%2F", {"/x/", "/x/.html", "/x//index.html", "/index.html"}},
    };
    for (const auto& c : cases) EXPECT_EQ(page_lookup_keys(c.request), c.keys) << c.request;
}

class ServePage : public ::testing::Test {
protected:
    // Texts with zero bytes are given with their length, because a string built from the bare
    // literal would end at the first zero and keep only four bytes.
    std::shared_ptr<const AssetTable> table = testing::make_table({
        {"/index.html", "<!doctype html><title>Oradel</title>"},
        {"/about.html", "<p>about</p>"},
        {"/guide/index.html", "<p>guide</p>"},
        {"/assets/index-abc.js", "export const a = 1;"},
        {"/assets/index-abc.css", "body{}"},
        {"/assets/font-latin.woff2", std::string("wOF2\0\1\0\0", 8)},
        {"/assets/font-latin.woff", std::string("wOFF\0\1\0\0", 8)},
        {"/assets/font-misnamed.css", std::string("wOF2\0\1", 6)},
    });
};

TEST_F(ServePage, AnswersTheFirstKeyThatExistsWithItsMediaType) {
    struct Case {
        const char* request;
        const char* key;
        const char* media_type;
    };
    // The rows cover each step of the fallback: /about is found by its second key, /guide/ by its
    // third, and an unknown path ends at the start document, so it is no error. Both font formats
    // share one media type.
    const Case cases[] = {
        {"/", "/index.html", "text/html"},
        {"/index.html", "/index.html", "text/html"},
        {"/about", "/about.html", "text/html"},
        {"/guide/", "/guide/index.html", "text/html"},
        {"/no/such/file", "/index.html", "text/html"},
        {"/assets/index-abc.js", "/assets/index-abc.js", "text/javascript"},
        {"/assets/index-abc.css", "/assets/index-abc.css", "text/css"},
        {"/assets/font-latin.woff2", "/assets/font-latin.woff2", "application/font-woff"},
        {"/assets/font-latin.woff", "/assets/font-latin.woff", "application/font-woff"},
        // The content decides where it shows the kind.
        {"/assets/font-misnamed.css", "/assets/font-misnamed.css", "application/font-woff"},
    };
    for (const auto& c : cases) {
        auto page = serve_page(*table, c.request);
        ASSERT_TRUE(page.ok()) << c.request;
        // The key in the answer is that of the stored file, not of the request, which shows which
        // fallback step matched.
        EXPECT_EQ(page.value().key, c.key) << c.request;
        EXPECT_EQ(page.value().media_type, c.media_type) << c.request;
    }
}

TEST_F(ServePage, RootAndIndexGiveTheStoredDocumentByteForByte) {
    auto root = serve_page(*table, "/");
    auto index = serve_page(*table, "/index.html");
    ASSERT_TRUE(root.ok() && index.ok());
    EXPECT_EQ(root.value().body, "<!doctype html><title>Oradel</title>");
    EXPECT_EQ(root.value().body, index.value().body);
}

TEST(ServePageWithoutStartDocument, MissesWithAnError) {
    auto table = testing::make_table({{"/assets/a.js", "1"}});
    auto page = serve_page(*table, "/missing");
    ASSERT_FALSE(page.ok());
    // With no start document the last fallback fails too, and the error names the path as
    // requested rather than the last key tried.
    EXPECT_EQ(page.error(), "asset not found: /missing");
}

TEST(AssetTableLookup, FindsEveryKeyAndMissesOthers) {
    std::map<std::string, std::string> files;
    for (int i = 0; i < 200; ++i) files["/assets/file-" + std::to_string(i) + ".js"] = std::to_string(i);
    auto table = testing::make_table(files);
    // One displacement per five files, rounded up: 204 / 5 gives 40 for 200 files.
    EXPECT_EQ(table->displacement_count(), 40u);
    for (const auto& [key, body] : files) {
        const AssetFile* file = table->find(key);
        ASSERT_NE(file, nullptr) << key;
        // The found entry's own key is compared, so a lookup that lands on another file's slot is
        // noticed.
        EXPECT_EQ(file->key, key);
        EXPECT_EQ(decompress_asset(*file).value(), body);
    }
    // The misses sit close to real keys: the number after the last, a name cut by one letter and a
    // key without its slash. They have to be told apart by the full key.
    for (const char* key : {"", "/", "/assets/file-200.js", "/assets/file-1.j", "assets/file-1.js"})
        EXPECT_EQ(table->find(key), nullptr) << key;
}

TEST(AssetTableLookup, EmptyTableFindsNothing) {
    auto table = testing::make_table({});
    // A table without files has to answer null like any other miss, with no slot to look at.
    EXPECT_EQ(table->find("/index.html"), nullptr);
}

TEST(MediaType, FromExtensionWhenTheContentSaysNothing) {
    struct Case {
        const char* path;
        const char* content;
        const char* type;
    };
    // A known signature outranks the extension, so a PNG named renamed.jpg stays image/png.
    // Otherwise the extension decides regardless of case, a dot in a folder name does not count as
    // one, and what remains is application/octet-stream.
    const Case cases[] = {
        {"/a/b.HTML", "<html>", "text/html"},
        {"/x.mjs", "", "text/javascript"},
        {"/x.svg", "<svg/>", "image/svg+xml"},
        {"/x.json", "{}", "application/json"},
        {"/photo.jpg", "\xFF\xD8\xFF\xE0", "image/jpeg"},
        {"/photo.png", "\x89PNG\r\n\x1a\n....", "image/png"},
        {"/renamed.jpg", "\x89PNG\r\n\x1a\n....", "image/png"},
        {"/clip.gif", "GIF89a...", "image/gif"},
        {"/noext", "plain", "application/octet-stream"},
        {"/dir.d/noext", "plain", "application/octet-stream"},
        {"/x.unknown", "", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(media_type_for(c.path, c.content), c.type) << c.path;
    // The explicit length keeps the zero bytes: four for RIFF, four for the size field and eight
    // for the rest make 16. WEBP stands after the size, so the first four bytes alone cannot
    // settle the type.
    EXPECT_EQ(media_type_from_content(std::string_view("RIFF\x10\0\0\0WEBPVP8 ", 16)), "image/webp");
}

TEST(PercentEncoding, DecodesValidEscapesAndKeepsBrokenOnes) {
    EXPECT_EQ(percent_decode("a%20b%2Fc"), "a b/c");
    // Escapes are decoded byte by byte, so two of them together form one UTF-8 letter.
    EXPECT_EQ(percent_decode("%D1%84"), "\xD1\x84");
    EXPECT_EQ(percent_decode("100%"), "100%");
    EXPECT_EQ(percent_decode("%4"), "%4");
    // A broken escape stays as it is and decoding goes on behind it: %zz is kept and %41 becomes
    // A.
    EXPECT_EQ(percent_decode("%zz%41"), "%zzA");
    // The slash is escaped too, so a whole path fits into one segment of an address, and a letter
    // outside ASCII gives one escape for each of its bytes.
    EXPECT_EQ(percent_encode("/a b/ф#?"), "%2Fa%20b%2F%D1%84%23%3F");
}

}  // namespace
}  // namespace oradel::host
