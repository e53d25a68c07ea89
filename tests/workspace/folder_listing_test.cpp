/*
 * Checks what list_md_files keeps, how it sorts and what each entry says, then the helpers
 * parent_dir, list_drives and get_default_cwd. The listing tests fill a temporary folder with
 * names chosen for one rule each and compare the whole list in order, so a missing, extra or
 * misplaced entry fails. The other tests are tables of inputs and answers. Where the result
 * depends on the machine, such as the folder's own enumeration order or the content of "/", the
 * test asks the system or checks only a relation.
 */
#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/workspace/folder_listing.h"
#include "tests/pty/test_home.h"

namespace oradel::workspace {
namespace {

namespace fs = std::filesystem;
using oradel::testing::ScopedEnv;
using oradel::testing::TempDir;

void touch(const fs::path& path) { std::ofstream(path) << "x"; }

std::vector<std::string> names(const std::vector<FileEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) out.push_back(entry.name);
    return out;
}

// The order in which the folder enumeration yields two names.
bool enumerated_before(const fs::path& dir, const std::string& first, const std::string& second) {
    DIR* handle = ::opendir(dir.c_str());
    // Both names must be in the folder: one that is not found keeps -1 and would count as the
    // earlier.
    int seen_first = -1, seen_second = -1, index = 0;
    while (const dirent* entry = ::readdir(handle)) {
        if (entry->d_name == first) seen_first = index;
        if (entry->d_name == second) seen_second = index;
        ++index;
    }
    ::closedir(handle);
    return seen_first < seen_second;
}

TEST(ListMdFiles, KeepsFoldersMarkdownAndImagesInTheirOrder) {
    TempDir dir;
    // "pics.png" is a folder with an image's name and must be listed as a folder, not as an image.
    // The hidden ".git" must not appear.
    for (const char* folder : {"b", "A", ".git", "pics.png"}) fs::create_directory(dir.path() / folder);
    // The sign E2 84 AA (U+212A) lower-cases to a plain "k", so the last name ends in ".markdown"
    // only if lower-casing covers Unicode. Its literal is split because "D" is a hex digit and
    // would be read as part of the escape. The byte FF is not UTF-8, and the listing shows U+FFFD
    // in its place.
    for (const char* file : {"Z.md",
                             "a.md",
                             "b.png",
                             ".notes.md",
                             "notes.md",
                             "README.MD",
                             "Notes.Markdown",
                             "photo.JPEG",
                             "icon.ico",
                             "a.tar.md",
                             "notes.",
                             "md",
                             "x.txt",
                             "pic.tiff",
                             "archive.md.bak",
                             "note.md.md",
                             "note.md",
                             "Dup.md",
                             "dup.md",
                             "bad\xFF.md",
                             "x.MAR\xE2\x84\xAA"
                             "DOWN"})
        touch(dir.path() / file);
    // Links do not count as folders: "Docs" has no Markdown ending and is left out, while "old.md"
    // is listed as a file although it leads to a folder. The dangling link is listed by its name
    // too.
    fs::create_directory_symlink(dir.path() / "A", dir.path() / "Docs");
    fs::create_directory_symlink(dir.path() / "b", dir.path() / "old.md");
    fs::create_symlink(dir.path() / "missing", dir.path() / "dangling.md");

    auto listed = list_md_files(dir.str());
    ASSERT_TRUE(listed.ok()) << listed.error();
    // These two names are equal once lower-cased, so they must stay in the order the system yields
    // them, which differs between file systems.
    const bool upper_first = enumerated_before(dir.path(), "Dup.md", "dup.md");
    // Folders come first, then Markdown files, then images, each group sorted by lower-cased name.
    // "Notes.Markdown" precedes "notes.md" because "a" sorts before "d" after the shared
    // "notes.m".
    std::vector<std::string> expected = {"A",
                                         "b",
                                         "pics.png",
                                         "a.md",
                                         "a.tar.md",
                                         "bad\xEF\xBF\xBD.md",
                                         "dangling.md",
                                         upper_first ? "Dup.md" : "dup.md",
                                         upper_first ? "dup.md" : "Dup.md",
                                         "note.md",
                                         "note.md.md",
                                         "Notes.Markdown",
                                         "notes.md",
                                         "old.md",
                                         "README.MD",
                                         "x.MAR\xE2\x84\xAA"
                                         "DOWN",
                                         "Z.md",
                                         "b.png",
                                         "icon.ico",
                                         "photo.JPEG"};
    EXPECT_EQ(names(listed.value()), expected);

    for (const auto& entry : listed.value()) {
        // The path is joined from the name as shown, so it carries the U+FFFD of the bad name as
        // well.
        EXPECT_EQ(entry.path, dir.str() + "/" + entry.name);
        const bool folder = entry.name == "A" || entry.name == "b" || entry.name == "pics.png";
        EXPECT_EQ(entry.is_dir, folder) << entry.name;
        const bool image = entry.name == "b.png" || entry.name == "icon.ico" || entry.name == "photo.JPEG";
        EXPECT_EQ(entry.is_image, image) << entry.name;
    }
}

TEST(ListMdFiles, ComparesFullyLowerCasedNamesByCodePoint) {
    TempDir dir;
    // Created out of order, so a listing that did not sort would be unlikely to pass. Literals are
    // split where the next letter is a hex digit.
    for (const char* file : {"\xC3\xA9"
                             "clair.md",
                             "zeta.md", "\xD0\xB1.md", "\xD0\xB0.md", "Apple.md", "_x.md",
                             "\xC4\xB0"
                             "a.md",
                             "ib.md"})
        touch(dir.path() / file);
    auto listed = list_md_files(dir.str());
    // The expected order puts "_x.md" before "Apple.md": "_" sorts after "A" but before "a", so
    // this holds only when the lower-cased names are compared. The accented and Cyrillic names
    // follow "z" by code point, not by any language's alphabet.
    ASSERT_TRUE(listed.ok()) << listed.error();
    // "İ" lower-cases to "i" with a combining dot, which sorts after "ib".
    EXPECT_EQ(names(listed.value()), (std::vector<std::string>{"_x.md", "Apple.md", "ib.md",
                                                               "\xC4\xB0"
                                                               "a.md",
                                                               "zeta.md",
                                                               "\xC3\xA9"
                                                               "clair.md",
                                                               "\xD0\xB0.md", "\xD0\xB1.md"}));
}

TEST(ListMdFiles, JoinsPathsWithOneSeparatorAndWritesFieldsInOrder) {
    TempDir dir;
    touch(dir.path() / "n.md");
    auto listed = list_md_files(dir.str() + "/");
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed.value().size(), 1u);
    EXPECT_EQ(listed.value()[0].path, dir.str() + "/n.md");
    // Comparing the dumped text, not the parsed object, fixes the order of the fields as well as
    // their values.
    EXPECT_EQ(to_json(listed.value()[0]).dump(),
              R"({"name":"n.md","path":")" + dir.str() + R"(/n.md","is_dir":false,"is_image":false})");

    auto root = list_md_files("/");
    ASSERT_TRUE(root.ok());
    // What "/" holds differs between machines, so only the joining is checked: one slash, not two.
    for (const auto& entry : root.value()) EXPECT_EQ(entry.path, "/" + entry.name);
}

TEST(ListMdFiles, EmptyFolderAnswersNothingAndBadFoldersFail) {
    TempDir dir;
    auto empty = list_md_files(dir.str());
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value().empty());

    touch(dir.path() / "file.md");
    // An empty path fails like a missing folder and does not mean the current one.
    const std::pair<std::string, std::string> failures[] = {
        {"", "No such file or directory (os error 2)"},
        {dir.str() + "/missing", "No such file or directory (os error 2)"},
        {dir.str() + "/file.md", "Not a directory (os error 20)"},
    };
    for (const auto& [path, error] : failures) {
        auto listed = list_md_files(path);
        ASSERT_FALSE(listed.ok()) << path;
        EXPECT_EQ(listed.error(), error) << path;
    }
}

TEST(ParentDir, FollowsThePathTextAlone) {
    // Nothing is looked up on disk. A "." after the start is dropped, so "/a/b/." is read as
    // "/a/b" and gives "/a", but ".." counts as a name, so "/a/.." gives "/a". A leading "." is
    // kept, which makes "." the parent of "./a.md". A single relative name has no parent, and
    // backslashes do not separate, so the last row is one such name.
    const std::pair<std::string, std::optional<std::string>> rows[] = {
        {"/home/me/notes", "/home/me"},
        {"/home/me/notes/", "/home/me"},
        {"/home", "/"},
        {"/home/", "/"},
        {"/", std::nullopt},
        {"//", std::nullopt},
        {"/a/..", "/a"},
        {"/a/./b", "/a"},
        {"/a/b/.", "/a"},
        {"//a", "/"},
        {"docs/a.md", "docs"},
        {"docs//a.md", "docs"},
        {"./a.md", "."},
        {"notes", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
        {"C:\\Users\\me", std::nullopt},
    };
    for (const auto& [path, parent] : rows) EXPECT_EQ(parent_dir(path), parent) << "'" << path << "'";
}

TEST(ListDrives, TheOneRoot) { EXPECT_EQ(list_drives(), std::vector<std::string>{"/"}); }

TEST(DefaultCwd, ProfileThenHomeThenTheCurrentFolder) {
    const std::string cwd = fs::current_path().string();
    struct Row {
        std::optional<std::string> profile, home;
        std::string answer;
    };
    // An empty USERPROFILE still counts as set and gives an empty answer. A value that is not
    // UTF-8 is passed over like a missing one, so the answer comes from HOME, and when that is bad
    // too, from the current folder.
    const Row rows[] = {
        {"/profile", "/home/x", "/profile"},  {"", "/home/x", ""},
        {std::nullopt, "/home/x", "/home/x"}, {"bad\xFF", "/home/x", "/home/x"},
        {std::nullopt, std::nullopt, cwd},    {"bad\xFF", "bad\xFE", cwd},
    };
    for (const auto& row : rows) {
        ScopedEnv profile("USERPROFILE", row.profile);
        ScopedEnv home("HOME", row.home);
        EXPECT_EQ(get_default_cwd(), row.answer);
    }
}

}  // namespace
}  // namespace oradel::workspace
