/*
 * Reads a large sparse file through the GLib input stream made from an opened local file, and
 * checks that all bytes arrive while the process's peak memory stays far below the file's size.
 */
#include "host/gtk/file_stream.h"

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace oradel::host::gtk {
namespace {

// On Linux ru_maxrss is in KiB and is a high-water mark that does not fall, so the difference of
// two readings is the growth of the peak.
long peak_rss_kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A 512 MiB image answered through the stream: every byte arrives, and the
// process's peak memory grows by far less than the file.
TEST(LocalFileStream, StreamsALargeFileInBoundedMemory) {
    constexpr std::uint64_t kSize = 512ull << 20;
    const auto path = std::filesystem::temp_directory_path() / ("oradel-large-" + std::to_string(::getpid()) + ".png");
    {
        std::ofstream out(path, std::ios::binary);
        out << std::string("\x89PNG\r\n\x1a\n", 8);
    }
    // Growing the file fills it with zeros and keeps the eight signature bytes, from which the
    // media type is still recognised. The output stream must be closed first, or its buffered
    // bytes might not be there yet.
    std::filesystem::resize_file(path, kSize);  // sparse: no disk needed
    const long before = peak_rss_kib();

    auto file = open_local_file(path);
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(file.value().size, kSize);
    EXPECT_EQ(file.value().media_type, "image/png");
    // Takes the descriptor out of the opened file, so from here on releasing the stream is what
    // closes it.
    GInputStream* stream = local_file_stream(file.value());
    EXPECT_FALSE(file.value().fd.valid()) << "the stream owns the descriptor";

    std::vector<char> buffer(1 << 16);
    std::uint64_t total = 0;
    std::string head;
    for (;;) {
        GError* error = nullptr;
        const gssize n = g_input_stream_read(stream, buffer.data(), buffer.size(), nullptr, &error);
        // A read returns -1 on failure and 0 at the end of the file, and it may return fewer bytes
        // than asked for.
        ASSERT_GE(n, 0) << (error ? error->message : "");
        if (n == 0) break;
        // Collects the first bytes even if a read brings fewer than eight; at least four are
        // needed for the check below.
        if (head.size() < 8) head.append(buffer.data(), std::min<std::size_t>(8, static_cast<std::size_t>(n)));
        total += static_cast<std::uint64_t>(n);
    }
    g_object_unref(stream);
    std::filesystem::remove(path);

    EXPECT_EQ(total, kSize);
    EXPECT_EQ(head.substr(0, 4), "\x89PNG");
    // The limit is 64 MiB, an eighth of the file, so reading it whole into memory would fail.
    EXPECT_LT(peak_rss_kib() - before, 64 * 1024) << "KiB more at the peak";
}

}  // namespace
}  // namespace oradel::host::gtk
