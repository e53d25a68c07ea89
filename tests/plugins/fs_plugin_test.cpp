// The file plug-in's commands through the registry, over a temporary folder.

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "host/plugins/fs_plugin.h"
#include "tests/plugins/fake_app.h"

using namespace oradel;
using namespace oradel::testing;
namespace fs = std::filesystem;

namespace {

// Reads the raw bytes. A file that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces any old content. The temporary stream closes at the end of the statement, so the bytes
// are in the file before the next command runs.
void spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class FsPluginTest : public ::testing::Test {
protected:
    // Uses the fs scope configured for the main window, so these tests run under the real rules;
    // tests of a narrower scope build their own registry.
    FsPluginTest() : app(dir.path() / "data") {
        host::register_fs_plugin(registry, config::main_window_access().group_scopes.at("fs"));
    }

    // The bytes travel beside the JSON arguments, not inside them, as the raw body of a call.
    Answer run(const std::string& command, nlohmann::json args, std::vector<std::uint8_t> bytes = {}) {
        return call(registry, app, "plugin:fs|" + command, std::move(args), std::move(bytes));
    }
    std::string at(const std::string& name) const { return (dir.path() / name).string(); }

    // Declared before app, whose constructor needs its path; it is also destroyed after app, so
    // the folder outlives the thread pool.
    TempDir dir;
    FakeApp app;
    host::PluginRegistry registry;
};

}  // namespace

TEST_F(FsPluginTest, TextRoundTripAndBinaryBytes) {
    // With no data key the content comes from the bytes. 0xD0 0xAF is the UTF-8 form of Я, which
    // the read below gives back as a JSON string.
    auto wrote = run("write_text_file", {{"path", at("a.md")}}, {'#', ' ', 0xD0, 0xAF, '\n'});
    ASSERT_TRUE(wrote.ok) << wrote.text;
    EXPECT_EQ(wrote.text, "null");
    auto read = run("read_text_file", {{"path", at("a.md")}});
    ASSERT_TRUE(read.ok) << read.text;
    EXPECT_EQ(read.json(), "# Я\n");

    ASSERT_TRUE(run("write_text_file", {{"path", at("a.md")}, {"data", "short"}}).ok);
    EXPECT_EQ(slurp(at("a.md")), "short");  // truncated, not overlaid

    // The zero bytes would cut a C string short and 0xFF is not valid UTF-8, so this passes only
    // if the bytes are written untouched.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0, 0xFF, 0, 1};
    ASSERT_TRUE(run("write_file", {{"path", at("i.png")}}, png).ok);
    EXPECT_EQ(slurp(at("i.png")), std::string(png.begin(), png.end()));
}

TEST_F(FsPluginTest, WriteOptions) {
    spit(at("log.txt"), "one\n");
    ASSERT_TRUE(
        run("write_text_file", {{"path", at("log.txt")}, {"data", "two\n"}, {"options", {{"append", true}}}}).ok);
    EXPECT_EQ(slurp(at("log.txt")), "one\ntwo\n");

    // createNew insists on making the file itself: an existing one is an error and keeps its
    // content.
    auto exists = run("write_file", {{"path", at("log.txt")}, {"options", {{"createNew", true}}}}, {'x'});
    EXPECT_FALSE(exists.ok);
    EXPECT_EQ(exists.text, "failed to open file at path: " + at("log.txt") + " with error: File exists (os error 17)");
    EXPECT_EQ(slurp(at("log.txt")), "one\ntwo\n");

    // With create false a missing file is an error, and none is left behind.
    auto missing = run("write_file", {{"path", at("new.bin")}, {"options", {{"create", false}}}}, {'x'});
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(fs::exists(at("new.bin")));

    // JSON carries the mode as a plain number: octal 0600 arrives as 384.
    ASSERT_TRUE(run("write_file", {{"path", at("secret")}, {"options", {{"mode", 0600}}}}, {'x'}).ok);
    struct stat st {};
    ::stat(at("secret").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // An option or data of the wrong type is refused, neither converted nor ignored.
    EXPECT_FALSE(run("write_text_file", {{"path", at("x")}, {"data", 5}}).ok);
    EXPECT_FALSE(run("write_file", {{"path", at("x")}, {"options", {{"append", "yes"}}}}).ok);
}

TEST_F(FsPluginTest, WritesKeepLinksAndPermissions) {
    spit(at("real.md"), "old");
    ::chmod(at("real.md").c_str(), 0640);
    fs::create_symlink(at("real.md"), at("link.md"));
    // The write has to go through the link into the existing file. Writing a new file and renaming
    // it over the name would replace the link and lose the 0640 mode.
    ASSERT_TRUE(run("write_text_file", {{"path", at("link.md")}, {"data", "new"}}).ok);
    EXPECT_TRUE(fs::is_symlink(at("link.md")));
    EXPECT_EQ(slurp(at("real.md")), "new");
    struct stat st {};
    ::stat(at("real.md").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FsPluginTest, ReadFailures) {
    auto missing = run("read_text_file", {{"path", at("none.md")}});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.text,
              "failed to open file at path: " + at("none.md") + " with error: No such file or directory (os error 2)");

    // 0xE9 is é in Latin-1, but in UTF-8 it opens a three-byte sequence, and here the file ends
    // after it.
    spit(at("latin1.md"), "caf\xE9");
    auto invalid = run("read_text_file", {{"path", at("latin1.md")}});
    EXPECT_FALSE(invalid.ok);
    EXPECT_EQ(invalid.text,
              "failed to read file at path: " + at("latin1.md") + " with error: stream did not contain valid UTF-8");

    auto folder = run("read_text_file", {{"path", dir.path().string()}});
    EXPECT_FALSE(folder.ok);
    EXPECT_NE(folder.text.find("Is a directory (os error 21)"), std::string::npos);

    auto relative = run("read_text_file", {{"path", "a.md"}});
    EXPECT_EQ(relative.text, "path must be absolute: a.md");
}

// A workspace can hold anything under a document's name; only regular files of
// a sane size are read, and the refusal comes before any reading.
TEST_F(FsPluginTest, ReadsOnlyRegularFilesOfBoundedSize) {
    // Reading /dev/zero never ends, and opening a pipe for reading normally blocks until a writer
    // appears, so both must be refused by type before a read or a blocking open.
    fs::create_symlink("/dev/zero", at("zero.md"));
    ASSERT_EQ(::mkfifo(at("pipe.md").c_str(), 0600), 0);
    {
        std::ofstream(at("huge.md"));
        // The limit is 268435456 bytes, and this is one byte more.
        fs::resize_file(at("huge.md"), (256ull << 20) + 1);  // sparse: no disk is used
    }
    const std::pair<const char*, const char*> refused[] = {
        {"zero.md", "not a regular file"},
        {"pipe.md", "not a regular file"},
        {"huge.md", "the file is larger than 256 MiB"},
    };
    for (const auto& [name, reason] : refused) {
        auto read = run("read_text_file", {{"path", at(name)}});
        EXPECT_FALSE(read.ok) << name;
        EXPECT_EQ(read.text, "failed to read file at path: " + at(name) + " with error: " + reason);
    }

    fs::resize_file(at("huge.md"), 3);
    spit(at("real.md"), "doc");
    fs::create_symlink(at("real.md"), at("link.md"));
    EXPECT_EQ(run("read_text_file", {{"path", at("link.md")}}).json(), "doc") << "a link to a file still reads";
}

// "link/.." is the folder above the link's target, as the system resolves it;
// reads, writes and removals act there, and only there.
TEST_F(FsPluginTest, ParentStepsThroughAFolderLinkActWhereTheSystemPoints) {
    fs::create_directories(at("ws"));
    fs::create_directories(at("other/deep"));
    fs::create_directory_symlink(at("other/deep"), at("ws/link"));
    spit(at("ws/x.md"), "in ws");
    spit(at("other/x.md"), "in other");
    // Cut as text, this would be ws/x.md. The system enters other/deep through the link and steps
    // up to other, giving other/x.md. Both files exist with different text, so each result shows
    // which one was used.
    const std::string through = at("ws/link/../x.md");

    EXPECT_EQ(run("read_text_file", {{"path", through}}).json(), "in other");
    EXPECT_EQ(run("read_text_file", {{"path", "file://" + through}}).json(), "in other");
    ASSERT_TRUE(run("write_text_file", {{"path", through}, {"data", "new"}}).ok);
    EXPECT_EQ(slurp(at("other/x.md")), "new");
    EXPECT_EQ(run("exists", {{"path", through}}).json(), true);
    ASSERT_TRUE(run("remove", {{"path", through}}).ok);
    EXPECT_FALSE(fs::exists(at("other/x.md")));
    // The file that a purely textual reading of the path would have removed.
    EXPECT_EQ(slurp(at("ws/x.md")), "in ws");
    EXPECT_TRUE(fs::is_symlink(at("ws/link")));

    // A scope that holds only ws/ refuses the same path, and nothing changes.
    host::PluginRegistry narrow;
    config::ScopeRules rules;
    // Taken as text the path lies inside ws/ and would be admitted. The scope is asked about the
    // resolved path, which is also the one the error names.
    rules.allowed = {nlohmann::json{{"path", at("ws") + "/**"}}};
    host::register_fs_plugin(narrow, rules);
    // The removal above deleted this file; it is put back so that a wrongly admitted command would
    // show.
    spit(at("other/x.md"), "kept");
    for (const auto& [command, args] :
         std::vector<std::pair<std::string, nlohmann::json>>{{"read_text_file", {{"path", through}}},
                                                             {"write_text_file", {{"path", through}, {"data", "x"}}},
                                                             {"remove", {{"path", through}}}}) {
        auto answer = call(narrow, app, "plugin:fs|" + command, args, {});
        EXPECT_EQ(answer.text, "forbidden path: " + at("other/x.md")) << command;
    }
    EXPECT_EQ(slurp(at("other/x.md")), "kept");
    EXPECT_EQ(slurp(at("ws/x.md")), "in ws");

    // Past the part that exists the path is taken as text, as nothing there can be a link.
    spit(at("other/deep/y.md"), "y");
    // ws/link resolves to other/deep. As none does not exist there, none/.. cancels out and leaves
    // other/deep/y.md.
    EXPECT_EQ(run("read_text_file", {{"path", at("ws/link/none/../y.md")}}).json(), "y");
    spit(at("plain"), "p");
    auto through_file = run("read_text_file", {{"path", at("plain/../ws/x.md")}});
    // Finding the text at position 0 is a prefix test, so whatever follows the system's message
    // may vary. A plain file cannot be stepped through, even when the next part is "..".
    EXPECT_EQ(
        through_file.text.rfind("cannot resolve path: " + at("plain/../ws/x.md") + " with error: Not a directory", 0),
        0u)
        << through_file.text;
}

TEST_F(FsPluginTest, ExistsMkdirRemove) {
    // A missing path is a successful answer of false, not an error.
    EXPECT_EQ(run("exists", {{"path", at("attachments")}}).json(), false);
    ASSERT_TRUE(run("mkdir", {{"path", at("attachments")}}).ok);
    EXPECT_EQ(run("exists", {{"path", at("attachments")}}).json(), true);

    auto again = run("mkdir", {{"path", at("attachments")}});
    EXPECT_FALSE(again.ok);
    EXPECT_NE(again.text.find("File exists (os error 17)"), std::string::npos);
    // With recursive set, a folder that already exists is accepted and missing parents are made;
    // without it both are errors.
    EXPECT_TRUE(run("mkdir", {{"path", at("attachments")}, {"options", {{"recursive", true}}}}).ok);
    EXPECT_FALSE(run("mkdir", {{"path", at("a/b/c")}}).ok);
    ASSERT_TRUE(run("mkdir", {{"path", at("a/b/c")}, {"options", {{"recursive", true}}}}).ok);
    EXPECT_TRUE(fs::is_directory(at("a/b/c")));
    spit(at("plain"), "x");
    // Recursive cannot help where a parent is a plain file.
    EXPECT_FALSE(run("mkdir", {{"path", at("plain/sub")}, {"options", {{"recursive", true}}}}).ok);

    spit(at("a/b/c/img.png"), "png");
    auto not_empty = run("remove", {{"path", at("a")}});
    EXPECT_FALSE(not_empty.ok);
    EXPECT_NE(not_empty.text.find("Directory not empty (os error 39)"), std::string::npos);
    ASSERT_TRUE(run("remove", {{"path", at("a/b/c/img.png")}}).ok);
    EXPECT_FALSE(fs::exists(at("a/b/c/img.png")));
    ASSERT_TRUE(run("remove", {{"path", at("a")}, {"options", {{"recursive", true}}}}).ok);
    EXPECT_FALSE(fs::exists(at("a")));
    // Removing something that is already gone is an error.
    EXPECT_FALSE(run("remove", {{"path", at("a")}}).ok);
}

TEST_F(FsPluginTest, RemovingALinkLeavesItsTarget) {
    fs::create_directory(at("keep"));
    spit(at("keep/doc.md"), "x");
    fs::create_directory_symlink(at("keep"), at("link"));
    // The trailing slash makes the system follow the link to its folder. The command must still
    // unlink the link itself, or the recursive removal would empty keep.
    ASSERT_TRUE(run("remove", {{"path", at("link/")}, {"options", {{"recursive", true}}}}).ok);
    // symlink_status looks at the link itself; a plain exists would follow it and could not tell a
    // broken link from a removed one.
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("link"))));
    EXPECT_EQ(slurp(at("keep/doc.md")), "x");
    EXPECT_EQ(run("remove", {{"path", "/"}, {"options", {{"recursive", true}}}}).text,
              "refusing to remove the root folder");
}

TEST_F(FsPluginTest, PathsOutsideTheScopeAreRefusedBeforeAnythingHappens) {
    host::PluginRegistry narrow;
    const std::string allowed = dir.path().string() + "/docs/**";
    config::ScopeRules rules;
    rules.allowed = {nlohmann::json{{"path", allowed}}};
    // Denied inside the allowed tree, so these calls also check that a denial beats an allowance.
    rules.denied = {nlohmann::json{{"path", dir.path().string() + "/docs/private/**"}}};
    host::register_fs_plugin(narrow, rules);
    fs::create_directories(dir.path() / "docs/private");
    // The text begins with the allowed folder, but the path comes down to outside.md beside it.
    const std::string escaped = at("docs/../outside.md");
    const std::pair<const char*, nlohmann::json> calls[] = {
        {"write_text_file", {{"path", escaped}, {"data", "x"}}},
        {"write_file", {{"path", at("docs/private/k")}}},
        {"read_text_file", {{"path", "/etc/hostname"}}},
        {"mkdir", {{"path", at("elsewhere")}}},
        {"remove", {{"path", at("docs/private")}}},
        {"exists", {{"path", at("docs/private/k")}}},
    };
    for (const auto& [command, args] : calls) {
        // Every call carries a byte, which gives write_file content it could have written.
        auto answer = call(narrow, app, std::string("plugin:fs|") + command, args, {'x'});
        EXPECT_FALSE(answer.ok) << command;
        EXPECT_EQ(answer.text.rfind("forbidden path: ", 0), 0u) << answer.text;
    }
    // The refusals must leave no trace: nothing written, made or removed.
    EXPECT_FALSE(fs::exists(at("outside.md")));
    EXPECT_FALSE(fs::exists(at("elsewhere")));
    EXPECT_TRUE(fs::exists(at("docs/private")));
    // The same registry still admits a path in docs, so the refusals come from the rules and not
    // from a scope that admits nothing.
    EXPECT_TRUE(call(narrow, app, "plugin:fs|write_text_file", {{"path", at("docs/a.md")}, {"data", "ok"}}).ok);
}
