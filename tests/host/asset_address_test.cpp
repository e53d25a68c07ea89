/*
 * Checks the two steps that bring a local file to the page: a path is turned into an asset address
 * and back, and the file is then opened with its size and media type, or answered with the
 * system's error text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "host/asset_address.h"

namespace oradel::host {
namespace {

TEST(AssetAddress, RoundTripsAnyPath) {
    // The samples hold characters with a meaning in a URL. Left unescaped, the # and ? in the
    // second path would cut it short when the address is read back.
    for (const char* path : {"/home/u/pic.png", "/tmp/a b/#1?.png", "/home/u/фото.jpg", "/x/100%.png"}) {
        const auto address = asset_address(path);
        EXPECT_TRUE(address.starts_with("asset://localhost/%2F")) << address;
        EXPECT_EQ(asset_path_from_address(address), std::filesystem::path(path)) << address;
    }
}

TEST(AssetAddress, ReadsThePageEncodingAndIgnoresQueries) {
    // Slashes may arrive escaped or plain, and the query or fragment is dropped before the path is
    // used.
    EXPECT_EQ(asset_path_from_address("asset://localhost/%2Ftmp%2Fa.png?v=2"), std::filesystem::path("/tmp/a.png"));
    EXPECT_EQ(asset_path_from_address("asset://localhost/tmp/a.png#x"), std::filesystem::path("/tmp/a.png"));
    EXPECT_EQ(asset_path_from_address("asset://localhost/"), std::nullopt);
    EXPECT_EQ(asset_path_from_address("asset://evil/%2Fetc%2Fpasswd"), std::nullopt);
    EXPECT_EQ(asset_path_from_address("file:///etc/passwd"), std::nullopt);
    // An escaped zero byte is refused, because system calls would end the path there and see /tmp
    // instead.
    EXPECT_EQ(asset_path_from_address("asset://localhost/%2Ftmp%00.png"), std::nullopt);
}

TEST(OpenLocalFile, AnswersSizeAndMediaTypeOrTheSystemError) {
    const auto dir = std::filesystem::temp_directory_path() / ("host-asset-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // The length counts the eight signature bytes and the four of "rest", the size expected
        // below. The temporary stream closes at the end of the statement, so the bytes are written
        // before the file is opened.
        std::ofstream(dir / "shot.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\nrest", 12);
        std::ofstream(dir / "notes.md") << "# hi";
    }
    auto png = open_local_file(dir / "shot.png");
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.value().media_type, "image/png");
    EXPECT_EQ(png.value().size, 12u);
    EXPECT_TRUE(png.value().fd.valid());
    EXPECT_EQ(open_local_file(dir / "notes.md").value().media_type, "text/markdown");

    auto missing = open_local_file(dir / "missing.png");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), os_error_text(ENOENT));
    auto folder = open_local_file(dir);
    ASSERT_FALSE(folder.ok());
    // Opening a folder for reading can succeed on Linux, so this pins that it is answered as an
    // error all the same.
    EXPECT_EQ(folder.error(), os_error_text(EISDIR));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace oradel::host
