/*
 * Checks rename_file, file_mtime and prepare_attachments_folder on real files, folders and links
 * in temporary folders. Each test arranges the disk, makes the call, and compares the answer; the
 * renaming tests also look at the disk afterwards, since a refusal must leave everything in place.
 * System failures are compared by their exact text. A refused attachments folder is different: it
 * is a successful answer whose value names the reason.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "lib/workspace/file_commands.h"
#include "tests/pty/test_home.h"

namespace oradel::workspace {
namespace {

namespace fs = std::filesystem;
using oradel::testing::TempDir;

// The unnamed stream closes at the end of the statement, so the text is on disk before the next
// call looks at the file. Existing content is replaced.
void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string read(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The message is Russian for "File already exists: ", and the target path follows it exactly as
// the caller gave it.
const std::string kExists = "Файл уже существует: ";

TEST(RenameFile, RefusesAnExistingTargetAndTouchesNothing) {
    TempDir dir;
    const auto a = dir.path() / "a.md", b = dir.path() / "b.md";
    write(a, "A");
    write(b, "B");
    fs::create_directory(dir.path() / "folder");
    // A check that follows links would take this name for free, since nothing is at the link's
    // end. The link itself must count as an existing target.
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling.md");

    // Renaming a.md to itself is refused as well, although the system's own rename would quietly
    // succeed. The doubled slash shows that the path in the message is not tidied.
    const std::pair<std::string, std::string> refused[] = {
        {a.string(), b.string()},
        {a.string(), a.string()},
        {a.string(), dir.str() + "//b.md"},  // reported as given
        {a.string(), (dir.path() / "folder").string()},
        {a.string(), (dir.path() / "dangling.md").string()},
    };
    for (const auto& [from, to] : refused) {
        auto renamed = rename_file(from, to);
        ASSERT_FALSE(renamed.ok()) << to;
        EXPECT_EQ(renamed.error(), kExists + to);
    }
    EXPECT_EQ(read(a), "A");
    EXPECT_EQ(read(b), "B");
    // is_symlink looks at the link and not at its target, so it holds for a dangling link.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling.md"));
}

TEST(RenameFile, MovesFilesAndFolders) {
    TempDir dir;
    write(dir.path() / "a.md", "A");
    fs::create_directory(dir.path() / "sub");
    fs::create_directory(dir.path() / "old folder");
    write(dir.path() / "old folder" / "inner.md", "I");

    // The target folder "sub" is made beforehand; a rename into a missing folder fails, as the
    // next test shows.
    ASSERT_TRUE(rename_file((dir.path() / "a.md").string(), (dir.path() / "sub" / "moved.md").string()).ok());
    EXPECT_FALSE(fs::exists(dir.path() / "a.md"));
    EXPECT_EQ(read(dir.path() / "sub" / "moved.md"), "A");

    ASSERT_TRUE(rename_file((dir.path() / "old folder").string(), (dir.path() / "new folder").string()).ok());
    EXPECT_EQ(read(dir.path() / "new folder" / "inner.md"), "I");
}

TEST(RenameFile, SystemFailuresGiveTheSystemText) {
    TempDir dir;
    write(dir.path() / "a.md", "A");
    // The last row gives its length so that the NUL stays inside the string. Passed on as a plain
    // C path it would end at "a", a different name; the call must answer "Invalid argument"
    // instead.
    const struct {
        std::string from, to, error;
    } rows[] = {
        {dir.str() + "/missing.md", dir.str() + "/x.md", "No such file or directory (os error 2)"},
        {dir.str() + "/a.md", dir.str() + "/no-folder/x.md", "No such file or directory (os error 2)"},
        {std::string("a\0b", 3), dir.str() + "/y.md", "Invalid argument (os error 22)"},
    };
    for (const auto& row : rows) {
        auto renamed = rename_file(row.from, row.to);
        ASSERT_FALSE(renamed.ok()) << row.to;
        EXPECT_EQ(renamed.error(), row.error) << row.to;
    }
    EXPECT_EQ(read(dir.path() / "a.md"), "A");
}

// The system cannot rename across file systems. The call reports that and does not fall back to
// copying and deleting, so the source stays where it was.
TEST(RenameFile, AnotherVolumeFailsWithTheSystemText) {
    TempDir here;
    // /dev/shm is usually a file system in memory, apart from the one that holds the temporary
    // folder.
    TempDir there("/dev/shm");
    struct stat a {
    }, b{};
    // The test needs two different devices. It is skipped when the second folder could not be
    // made, when either stat fails, or when both device numbers are equal.
    if (!there.made() || ::stat(here.path().c_str(), &a) != 0 || ::stat(there.path().c_str(), &b) != 0 ||
        a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second volume";
    write(here.path() / "a.md", "A");
    auto renamed = rename_file((here.path() / "a.md").string(), (there.path() / "a.md").string());
    ASSERT_FALSE(renamed.ok());
    EXPECT_EQ(renamed.error(), "Invalid cross-device link (os error 18)");
    EXPECT_EQ(read(here.path() / "a.md"), "A");
}

// Sets the access time to the same value. A failing ASSERT here leaves only this helper, and the
// calling test goes on.
void set_mtime(const fs::path& path, time_t seconds, long nanoseconds) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(FileMtime, MillisecondsSinceTheEpochLinksFollowed) {
    TempDir dir;
    const auto file = dir.path() / "f.md";
    write(file, "x");
    fs::create_symlink(file, dir.path() / "link.md");
    // Parts of a millisecond are cut off, not rounded: 900,000 ns gives 0 and 1,999,999 ns gives
    // 1. In the last row the seconds become 1,700,000,000,000 ms and the 123,456,789 ns add 123.
    const struct {
        time_t seconds;
        long nanoseconds;
        std::uint64_t answer;
    } rows[] = {
        {0, 0, 0},
        {0, 900'000, 0},
        {0, 1'999'999, 1},
        {1'700'000'000, 123'456'789, 1'700'000'000'123},
    };
    for (const auto& row : rows) {
        set_mtime(file, row.seconds, row.nanoseconds);
        // Only the file's time is set, while the link keeps the time it was made. Equal answers
        // show that the link was followed.
        for (const auto& path : {file, dir.path() / "link.md"}) {
            auto mtime = file_mtime(path.string());
            ASSERT_TRUE(mtime.ok()) << mtime.error();
            EXPECT_EQ(mtime.value(), row.answer) << path;
        }
    }
    // 86,400 seconds are 86,400,000 ms, and 5,000,000 ns add 5. Making an entry in the folder
    // would change its time, so this comes after the files are made.
    set_mtime(dir.path(), 86'400, 5'000'000);
    auto folder = file_mtime(dir.str());
    ASSERT_TRUE(folder.ok());
    EXPECT_EQ(folder.value(), 86'400'005u);
}

TEST(FileMtime, FailuresAndTimesBeforeTheEpoch) {
    TempDir dir;
    const auto file = dir.path() / "old.md";
    write(file, "x");
    // Nanoseconds count forward from the second, so -1 s plus half a second lies half a second
    // before the epoch. Such a time is an error and does not wrap to a huge unsigned number.
    set_mtime(file, -1, 500'000'000);  // 1969-12-31 23:59:59.5
    auto old = file_mtime(file.string());
    ASSERT_FALSE(old.ok());
    EXPECT_EQ(old.error(), "second time provided was later than self");

    auto missing = file_mtime(dir.str() + "/missing.md");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

// What is at "attachments" decides whether images go there: a link (also to a
// folder, also dangling) or something else than a folder is never entered.
TEST(PrepareAttachmentsFolder, UsesOnlyAFolderOfItsOwn) {
    // The function arrange puts something, or nothing, at "attachments" in the document's folder.
    // An empty refusal means that the folder may be used.
    struct Case {
        const char* name;
        void (*arrange)(const fs::path& doc, const fs::path& elsewhere);
        std::optional<std::string> refusal;
    } cases[] = {
        {"missing: made", [](const fs::path&, const fs::path&) {}, std::nullopt},
        {"a folder", [](const fs::path& d, const fs::path&) { fs::create_directory(d / "attachments"); }, std::nullopt},
        {"a link to a folder elsewhere",
         [](const fs::path& d, const fs::path& e) { fs::create_directory_symlink(e, d / "attachments"); }, "link"},
        {"a relative link out",
         [](const fs::path& d, const fs::path&) { fs::create_directory_symlink("../elsewhere", d / "attachments"); },
         "link"},
        {"a dangling link",
         [](const fs::path& d, const fs::path& e) { fs::create_directory_symlink(e / "gone", d / "attachments"); },
         "link"},
        {"a file", [](const fs::path& d, const fs::path&) { write(d / "attachments", "x"); }, "notFolder"},
        {"a link to a file",
         [](const fs::path& d, const fs::path& e) {
             write(e / "f", "x");
             fs::create_symlink(e / "f", d / "attachments");
         },
         "link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The relative link "../elsewhere" is resolved from inside "repo", so the two folders must
        // be neighbours with these names.
        const fs::path doc = dir.path() / "repo", elsewhere = dir.path() / "elsewhere";
        fs::create_directory(doc);
        fs::create_directory(elsewhere);
        c.arrange(doc, elsewhere);
        auto answer = prepare_attachments_folder(doc.string());
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ(answer.value(), c.refusal);
        // symlink_status does not follow links, so a link to a folder would not pass as a folder
        // here.
        if (!c.refusal) { EXPECT_TRUE(fs::is_directory(fs::symlink_status(doc / "attachments"))); }
        EXPECT_FALSE(fs::exists(elsewhere / "gone")) << "nothing made through the link";
    }
}

TEST(PrepareAttachmentsFolder, FailuresGiveTheSystemText) {
    TempDir dir;
    // Only the "attachments" folder is made; a missing document folder is an error and is not
    // created along the way.
    auto missing = prepare_attachments_folder(dir.str() + "/missing");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
    // For a relative path only the failure is checked, not its text.
    EXPECT_FALSE(prepare_attachments_folder("relative/folder").ok());
}

}  // namespace
}  // namespace oradel::workspace
