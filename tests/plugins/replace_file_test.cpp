// The whole-file text write: the document is replaced, never truncated first.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "host/plugins/replace_file.h"
#include "tests/plugins/fake_app.h"

using namespace oradel;
using namespace oradel::testing;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Keeps the permission, set-id and sticky bits and drops the file type. A failed stat gives 0.
unsigned mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// Tells two ways of writing apart: a rename puts another inode at the path, while a write in place
// keeps the old one.
ino_t inode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_ino;
}

// Names in the folder other than the ones given: leftovers of a write.
std::vector<std::string> others(const fs::path& folder, std::initializer_list<std::string> known) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        auto name = e.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
    }
    return out;
}

constexpr uid_t kNobody = 65534;

// Runs fn in a child process, without root's right to write anything when
// asked (permissions mean nothing to root); its exit status counts failed checks.
int in_child(const std::function<int()>& fn, bool drop_root) {
    // The child leaves through _exit, so it neither runs the parent's exit handlers nor returns
    // into the test runner.
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first, because after setuid the process may no longer change it. Status
        // 100 means that giving up root failed.
        if (drop_root && ::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(100);
        ::_exit(fn());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // 200 stands for a child that did not exit normally, such as one killed by a signal, well
    // apart from the small numbers the callbacks return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

class ReplaceFileTest : public ::testing::Test {
protected:
    // Open to everyone, so that a child running as kNobody may create and rename files here.
    ReplaceFileTest() { ::chmod(dir.path().c_str(), 0777); }
    fs::path at(const std::string& name) const { return dir.path() / name; }
    TempDir dir;
    os::WriteOptions options;
};

}  // namespace

TEST_F(ReplaceFileTest, ReplacesTheWholeTextKeepingTheModeAndLeavingNothingBehind) {
    // Three different modes, so that a fixed mode for new files could not pass each round.
    for (unsigned mode : {0600u, 0640u, 0755u}) {
        spit(at("a.md"), "old text that is longer than the new one");
        ::chmod(at("a.md").c_str(), mode);
        // A reader that opened the document before still reads the old text whole.
        int reader = ::open(at("a.md").c_str(), O_RDONLY);
        ASSERT_TRUE(host::replace_text_file(at("a.md"), "new", options)) << mode;
        EXPECT_EQ(slurp(at("a.md")), "new");
        EXPECT_EQ(mode_of(at("a.md")), mode);
        char buffer[64] = {};
        EXPECT_EQ(std::string(buffer, ::read(reader, buffer, sizeof buffer)),
                  "old text that is longer than the new one");
        ::close(reader);
        EXPECT_EQ(others(dir.path(), {"a.md"}), std::vector<std::string>{});
    }
}

TEST_F(ReplaceFileTest, AFailureBetweenWriteAndRenameLeavesTheDocumentWhole) {
    spit(at("a.md"), "the document");
    {
        // stage() leaves the new text in a temporary file with the rename still to do. The end of
        // this block destroys the staged value, which must remove that file for the last check to
        // hold.
        auto staged = host::StagedReplacement::stage(at("a.md"), "half of the new", 0644);
        ASSERT_TRUE(staged);
        auto temp = staged.value().temp_path().filename().string();
        // Hidden, and not a name the sidebar lists.
        EXPECT_EQ(temp[0], '.');
        EXPECT_FALSE(temp.ends_with(".md"));
        EXPECT_EQ(slurp(at("a.md")), "the document");
        // Dropped without its rename, as when the process dies there.
    }
    EXPECT_EQ(slurp(at("a.md")), "the document");
    EXPECT_EQ(others(dir.path(), {"a.md"}), std::vector<std::string>{});
}

TEST_F(ReplaceFileTest, AWriteThatRunsOutOfSpaceLeavesTheDocumentWhole) {
    spit(at("a.md"), "small");
    const auto doc = at("a.md");
    // A file-size limit makes the write fail part way, as a full disk would.
    int failed = in_child(
        [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            // 100000 bytes run far past this limit. SIGXFSZ is ignored because its default action
            // would kill the child instead of letting the write return an error. Being set in a
            // child, the limit does not touch later tests.
            rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            auto result = host::replace_text_file(doc, std::string(100000, 'x'), {});
            // 0 needs both a reported failure and an untouched document; missing either one adds
            // 1.
            return (result ? 1 : 0) + (slurp(doc) == "small" ? 0 : 1);
        },
        false);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(others(dir.path(), {"a.md"}), std::vector<std::string>{});
}

TEST_F(ReplaceFileTest, AReadOnlyDocumentIsRefusedAsBefore) {
    spit(at("ro.md"), "keep me");
    ::chmod(at("ro.md").c_str(), 0444);
    const auto doc = at("ro.md");
    // A rename needs write permission on the folder, not on the file, and this folder grants it.
    // The refusal therefore has to come from the document's own mode, which a replacement by
    // rename would not run into.
    int failed = in_child(
        [&] {
            auto result = host::replace_text_file(doc, "changed", {});
            if (result) return 1;
            // The child's status tells the cases apart: 1 when the write went through, 2 when it
            // failed with another error, 0 as expected.
            return result.error().find("Permission denied (os error 13)") == std::string::npos ? 2 : 0;
        },
        true);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(slurp(doc), "keep me");
    EXPECT_EQ(others(dir.path(), {"ro.md"}), std::vector<std::string>{});
}

TEST_F(ReplaceFileTest, ASymlinkedDocumentIsWrittenAtItsTarget) {
    fs::create_directory(at("real"));
    spit(at("real/doc.md"), "old");
    ::chmod(at("real/doc.md").c_str(), 0600);
    // The relative target is resolved from the link's own folder. A rename onto link.md would turn
    // the link into a plain file and leave real/doc.md with its old text.
    fs::create_symlink("real/doc.md", at("link.md"));
    ASSERT_TRUE(host::replace_text_file(at("link.md"), "through the link", options));
    EXPECT_TRUE(fs::is_symlink(at("link.md")));
    EXPECT_EQ(slurp(at("real/doc.md")), "through the link");
    EXPECT_EQ(mode_of(at("real/doc.md")), 0600u);
    EXPECT_EQ(others(at("real"), {"doc.md"}), std::vector<std::string>{});
}

TEST_F(ReplaceFileTest, InPlaceWhenTheFolderIsNotWritableOrTheFileHasOtherNames) {
    fs::create_directory(at("locked"));
    spit(at("locked/a.md"), "old");
    // The child's own file (as root: handed to the user the child becomes).
    if (::geteuid() == 0 && ::chown(at("locked/a.md").c_str(), kNobody, kNobody) != 0) FAIL();
    ::chmod(at("locked").c_str(), 0555);
    const auto doc = at("locked/a.md");
    const auto inode = inode_of(doc);
    // Mode 0555 forbids new names in the folder, so no temporary file can be made beside the
    // document. The child owns the document and can still write into it.
    int failed = in_child([&] { return host::replace_text_file(doc, "new", {}) ? 0 : 1; }, true);
    ::chmod(at("locked").c_str(), 0755);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(slurp(doc), "new");
    // The unchanged inode shows that the text was written in place.
    EXPECT_EQ(inode_of(doc), inode);

    // A hard link keeps seeing the document's text.
    spit(at("b.md"), "old");
    // Both names share one inode. A rename would give b.md a new one and leave b-link.md with the
    // old text.
    fs::create_hard_link(at("b.md"), at("b-link.md"));
    ASSERT_TRUE(host::replace_text_file(at("b.md"), "both names", options));
    EXPECT_EQ(slurp(at("b-link.md")), "both names");
}

TEST_F(ReplaceFileTest, NewFilesAndExclusiveCreates) {
    ASSERT_TRUE(host::replace_text_file(at("new.md"), "fresh", options));
    EXPECT_EQ(slurp(at("new.md")), "fresh");
    os::WriteOptions exclusive;
    // With create_new an existing name is an error. The text offered is empty, so a file truncated
    // before the refusal would show in the last check.
    exclusive.create_new = true;
    auto again = host::replace_text_file(at("new.md"), "", exclusive);
    ASSERT_FALSE(again);
    EXPECT_NE(again.error().find("File exists (os error 17)"), std::string::npos) << again.error();
    EXPECT_EQ(slurp(at("new.md")), "fresh");
}
