/*
 * Checks which start argument is taken as the file to open: the first one after the program path
 * that names an existing markdown file, answered as a full path. The fixture fills a fresh folder
 * for each test, and pick() puts a program path in front of the arguments before asking the rule.
 * A separate test covers the stored path, which is handed out a single time.
 */
#include "lib/initial_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using oradel::initial_file_from_args;

class InitialFileRule : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("oradel-initial-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run whose process id comes round again may have left this folder, and
        // create_symlink throws when the name exists.
        fs::remove_all(dir);
        fs::create_directories(dir / "a.md");  // a folder with a markdown name
        for (const char* name : {"notes.md", "README.markdown", "a.Md", "UPPER.MD", "a.txt", "noext", ".md"}) {
            std::ofstream(dir / name) << "x";
        }
        fs::create_symlink(dir / "notes.md", dir / "link.md");
        // The target is not created, so the link exists while the file behind it does not.
        fs::create_symlink(dir / "missing.md", dir / "dangling.md");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::optional<std::string> pick(std::vector<std::string> args) {
        // The rule skips the first element; without this the first real argument would be lost.
        args.insert(args.begin(), "/usr/bin/oradel");
        return initial_file_from_args(args, dir);
    }
    std::string in_dir(const char* name) { return (dir / name).string(); }

    fs::path dir;
};

TEST_F(InitialFileRule, Table) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> expected;
    };
    // The folder "a.md" and the stemless ".md" are passed over, "./" is dropped from the answer,
    // and a link is answered by its own path, not its target's.
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{"--automation", "notes.md"}, in_dir("notes.md")},
        {{"-", "notes.md"}, in_dir("notes.md")},
        {{"--"}, std::nullopt},
        {{"README.markdown"}, in_dir("README.markdown")},
        {{"a.Md"}, in_dir("a.Md")},
        {{"UPPER.MD"}, in_dir("UPPER.MD")},
        {{"a.txt"}, std::nullopt},
        {{"noext"}, std::nullopt},
        {{".md"}, std::nullopt},
        {{"a.md"}, std::nullopt},
        {{"b.md"}, std::nullopt},
        {{"link.md"}, in_dir("link.md")},
        {{"dangling.md"}, std::nullopt},
        {{"./notes.md"}, in_dir("notes.md")},
        {{"README.markdown", "notes.md"}, in_dir("README.markdown")},
        {{in_dir("notes.md")}, in_dir("notes.md")},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        EXPECT_EQ(pick(c.args), c.expected) << shown;
    }
}

TEST_F(InitialFileRule, ProgramPathIsNeverACandidate) {
    std::vector<std::string> args = {in_dir("notes.md")};
    // The file exists and would be picked in second place, but here it stands where the program
    // path belongs.
    EXPECT_EQ(initial_file_from_args(args, dir), std::nullopt);
    EXPECT_EQ(initial_file_from_args({}, dir), std::nullopt);
}

TEST(TakeInitialFile, AnswersOnceThenNull) {
    oradel::InitialFile initial;
    initial.path = "/tmp/notes.md";
    EXPECT_EQ(oradel::take_initial_file(initial), "/tmp/notes.md");
    EXPECT_EQ(oradel::take_initial_file(initial), std::nullopt);
}
