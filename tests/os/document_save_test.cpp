// The document's saves: compare and replace, in-place writes by way of a
// recovery copy, a kill at every step, leftovers, and the reasons of failures.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/document_file.h"
#include "os/file_version.h"
#include "os/replace_file.h"
#include "tests/pty/test_home.h"

namespace oradel::os {
namespace {

namespace fs = std::filesystem;
using oradel::testing::TempDir;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary | std::ios::trunc) << text; }

std::string version_of(const fs::path& p) {
    auto v = file_version(p);
    return v && v.value() ? *v.value() : "none";
}

// Entries of the folder whose names end in ".saving".
std::vector<std::string> temp_files(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".saving") out.push_back(e.path().filename().string());
    return out;
}

// How a save must go for the document: by rename (a plain file of ours), in
// place (a second hard link), or as a new file (created in place).
enum class Way { rename, second_link, new_file };

struct Fixture {
    TempDir dir;
    fs::path doc = dir.path() / "doc.md";
    fs::path recovery = dir.path() / "data" / "recovery";

    // The document as the way needs it, holding old (none for a new file).
    std::optional<std::string> prepare(Way way, const std::string& old) {
        if (way == Way::new_file) return std::nullopt;
        spit(doc, old);
        if (way == Way::second_link) fs::create_hard_link(doc, dir.path() / "second-name.md");
        return version_of(doc);
    }
    std::optional<std::string> copy() {
        auto held = read_recovery_copy(recovery, doc);
        EXPECT_TRUE(held.ok()) << held.error();
        return held ? held.value() : std::nullopt;
    }
};

const char* name(Way way) { return way == Way::rename ? "by rename" : way == Way::second_link ? "in place" : "new"; }

// Another program writes the file at the last moment before the compare: the
// save replaces nothing and says the file changed, whatever the other program
// did and however the save would have gone; with nobody else the save
// replaces the file and answers the version it made.
TEST(DocumentSave, AWriteByAnotherProgramBeforeTheReplaceIsNeverOverwritten) {
    struct Other {
        const char* what;
        std::function<void(const fs::path&)> act;
        std::optional<std::string> after;  // none: the file is gone
    };
    const Other others[] = {
        {"nobody", [](const fs::path&) {}, std::nullopt},
        {"writes in place", [](const fs::path& p) { spit(p, "theirs in place"); }, "theirs in place"},
        {"renames a file over it",
         [](const fs::path& p) {
             spit(p.parent_path() / "x.tmp", "theirs by rename");
             fs::rename(p.parent_path() / "x.tmp", p);
         },
         "theirs by rename"},
        {"removes it", [](const fs::path& p) { fs::remove(p); }, std::nullopt},
    };
    for (Way way : {Way::rename, Way::second_link, Way::new_file}) {
        for (const auto& other : others) {
            const std::string what = std::string(name(way)) + ", another program " + other.what;
            if (way == Way::new_file && std::string(other.what) != "nobody") continue;
            Fixture f;
            const auto expected = f.prepare(way, "old text");
            SaveOptions options{
                expected, f.recovery, [&](SaveStep step) {
                    if (step == SaveStep::comparing) {
                        other.act(f.doc);
                        EXPECT_EQ(f.copy(), way == Way::rename ? std::nullopt : std::optional<std::string>("new text"))
                            << what << ": the recovery copy is whole before the compare";
                    }
                }};
            const auto saved = save_document(f.doc, "new text", options);
            const bool nobody = std::string(other.what) == "nobody";
            if (nobody) {
                ASSERT_TRUE(saved.ok()) << what << ": " << saved.error();
                EXPECT_EQ(slurp(f.doc), "new text") << what;
                EXPECT_EQ(saved.value(), version_of(f.doc)) << what;
                EXPECT_NE(std::optional<std::string>(saved.value()), expected) << what;
            } else {
                ASSERT_FALSE(saved.ok()) << what;
                EXPECT_EQ(saved.error(), kFileChanged) << what;
                if (other.after) {
                    EXPECT_EQ(slurp(f.doc), *other.after) << what;
                } else {
                    EXPECT_FALSE(fs::exists(f.doc)) << what;
                }
            }
            EXPECT_EQ(f.copy(), std::nullopt) << what << ": no recovery copy stays";
            EXPECT_TRUE(temp_files(f.dir.path()).empty()) << what << ": no temporary file stays";
        }
    }
}

// The version answered is the one the save itself made: another program's
// write right after it (before the page could ask) is not taken for ours, so
// the next save over it is refused.
TEST(DocumentSave, TheVersionAnsweredIsTheSavesOwnNotTheFilesNow) {
    for (Way way : {Way::rename, Way::second_link, Way::new_file}) {
        Fixture f;
        const auto expected = f.prepare(way, "old text");
        const SaveStep last = way == Way::rename ? SaveStep::replaced : SaveStep::flushed;
        SaveOptions options{expected, f.recovery, [&](SaveStep step) {
                                if (step == last) spit(f.doc, "agent's fix");
                            }};
        const auto saved = save_document(f.doc, "the user's text", options);
        ASSERT_TRUE(saved.ok()) << name(way) << ": " << saved.error();
        EXPECT_NE(saved.value(), version_of(f.doc)) << name(way);
        const auto next = save_document(f.doc, "the user's next text", {saved.value(), f.recovery, {}});
        ASSERT_FALSE(next.ok()) << name(way);
        EXPECT_EQ(next.error(), kFileChanged) << name(way);
        EXPECT_EQ(slurp(f.doc), "agent's fix") << name(way);
    }
}

// A file that is there is never taken for new, nor one that is gone for the
// version named; either way nothing is written.
TEST(DocumentSave, NewMeansNothingThereAndAVersionMeansThatFile) {
    Fixture f;
    spit(f.doc, "someone's file");
    auto saved = save_document(f.doc, "mine", {std::nullopt, f.recovery, {}});
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), kFileChanged);
    fs::create_hard_link(f.doc, f.dir.path() / "second-name.md");
    saved = save_document(f.doc, "mine", {std::nullopt, f.recovery, {}});
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), kFileChanged);
    EXPECT_EQ(slurp(f.doc), "someone's file");
    const fs::path gone = f.dir.path() / "gone.md";
    saved = save_document(gone, "mine", {version_of(f.doc), f.recovery, {}});
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), kFileChanged);
    EXPECT_FALSE(fs::exists(gone));
}

// In place: the recovery copy holds the whole new text while the file is
// half old, half new; it goes once the file holds the text. A copy that
// cannot be written stops the save before the file is touched.
TEST(DocumentSave, InPlaceSavesKeepTheWholeNewTextInARecoveryCopyMeanwhile) {
    Fixture f;
    const auto expected = f.prepare(Way::second_link, "old old old old");
    std::string half;
    SaveOptions options{expected, f.recovery, [&](SaveStep step) {
                            if (step != SaveStep::half_written) return;
                            half = slurp(f.doc);
                            EXPECT_EQ(f.copy(), "new text, longer than the old");
                        }};
    auto saved = save_document(f.doc, "new text, longer than the old", options);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(half, "new text, longd");
    EXPECT_EQ(slurp(f.dir.path() / "second-name.md"), "new text, longer than the old");
    EXPECT_EQ(f.copy(), std::nullopt);
    EXPECT_EQ(fs::status(f.recovery).permissions() & fs::perms::all, fs::perms::owner_all);

    // The data folder's place is taken by a file.
    spit(f.dir.path() / "blocked", "");
    saved = save_document(f.doc, "newer", {saved.value(), f.dir.path() / "blocked" / "recovery", {}});
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "the recovery copy could not be written: the folder does not exist");
    EXPECT_EQ(slurp(f.doc), "new text, longer than the old");
}

// A recovery copy names its document: another path never gets it, nor
// discards it.
TEST(DocumentSave, ARecoveryCopyBelongsToItsPathOnly) {
    Fixture f;
    const auto expected = f.prepare(Way::second_link, "old");
    SaveOptions options{expected, f.recovery, [&](SaveStep step) {
                            if (step != SaveStep::written) return;
                            const fs::path other = f.dir.path() / "other.md";
                            EXPECT_EQ(read_recovery_copy(f.recovery, other).value(), std::nullopt);
                            EXPECT_TRUE(discard_recovery_copy(f.recovery, other).ok());
                            EXPECT_EQ(f.copy(), "new");
                            EXPECT_TRUE(discard_recovery_copy(f.recovery, f.doc).ok());
                            EXPECT_EQ(f.copy(), std::nullopt);
                        }};
    ASSERT_TRUE(save_document(f.doc, "new", options).ok());
}

// A child process saves and is stopped at one step, then killed (-9). At
// every step the document holds the old or the new text whole, or, while an
// in-place write had it half written, the recovery copy holds the new text
// whole; the temporary file a killed save left goes at the next reading.
TEST(DocumentSave, AKillAtAnyStepLeavesTheOldOrTheNewTextWhole) {
    const std::string old_text(3 << 20, 'o');
    std::string new_text(5 << 20, 'n');
    new_text.replace(0, 10, "new start\n");
    const std::vector<std::pair<Way, std::vector<SaveStep>>> ways = {
        {Way::rename, {SaveStep::temp_written, SaveStep::comparing, SaveStep::replaced}},
        {Way::second_link, {SaveStep::comparing, SaveStep::half_written, SaveStep::written, SaveStep::flushed}},
        {Way::new_file, {SaveStep::comparing, SaveStep::half_written, SaveStep::written, SaveStep::flushed}},
    };
    for (const auto& [way, steps] : ways) {
        for (std::size_t n = 0; n < steps.size(); ++n) {
            const std::string what = std::string(name(way)) + ", killed at step " + std::to_string(n);
            Fixture f;
            const auto expected = f.prepare(way, old_text);
            const pid_t pid = ::fork();
            if (pid == 0) {
                SaveOptions options{expected, f.recovery, [&](SaveStep step) {
                                        if (step == steps[n]) ::raise(SIGSTOP);
                                    }};
                (void)save_document(f.doc, new_text, options);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
            ASSERT_TRUE(WIFSTOPPED(status)) << what << ": the step was never reached";
            if (way == Way::rename && !temp_files(f.dir.path()).empty()) {
                remove_stale_saves(f.doc);
                EXPECT_EQ(temp_files(f.dir.path()).size(), 1u) << what << ": a live save's file stays";
            }
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);

            const std::string now = fs::exists(f.doc) ? slurp(f.doc) : "";
            const auto copy = f.copy();
            const bool whole = now == new_text || now == old_text || (way == Way::new_file && now.empty());
            EXPECT_TRUE(whole || copy == new_text) << what << ": the file holds " << now.size() << " bytes";
            if (way != Way::rename) {
                EXPECT_EQ(copy, new_text) << what << ": the recovery copy is whole until the file is";
            } else {
                EXPECT_EQ(copy, std::nullopt) << what;
            }
            remove_stale_saves(f.doc);
            EXPECT_TRUE(temp_files(f.dir.path()).empty()) << what << ": the dead save's temporary file went";
        }
    }
}

// Only our own pattern beside the document, and only unlocked, is removed.
TEST(DocumentSave, LeftoversGoOnlyWhenNoLiveSaveHoldsThem) {
    TempDir dir;
    const fs::path doc = dir.path() / "a.md";
    spit(doc, "a");
    const std::vector<std::string> kept = {
        ".a.md.abcdef.saving.bak", ".b.md.abcdef.saving", ".a.md.abc.saving",
        "a.md.abcdef.saving",      ".a.md.ab-def.saving",
    };
    for (const auto& name : kept) spit(dir.path() / name, "x");
    spit(dir.path() / ".a.md.Zq09xY.saving", "left by a crash");
    fs::create_symlink(doc, dir.path() / ".a.md.linkXX.saving");
    auto live = FileReplacement::begin(doc, ".a.md.", ".saving");
    ASSERT_TRUE(live.ok()) << live.error();
    remove_stale_saves(doc);
    EXPECT_FALSE(fs::exists(dir.path() / ".a.md.Zq09xY.saving"));
    EXPECT_TRUE(fs::exists(live.value().temp_path())) << "a live save's temporary file stays";
    EXPECT_TRUE(fs::is_symlink(dir.path() / ".a.md.linkXX.saving"));
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    EXPECT_EQ(slurp(doc), "a");
}

// A failed save names its reason in plain words. Run in a child process with
// its own mounts (a full and a read-only file system) and, for the
// permissions, as nobody.
TEST(DocumentSave, AFailedSaveSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir)> prepare;
        const char* file;
        bool existing;
        std::size_t size;
        const char* reason;
    };
    const Case cases[] = {
        {"a read-only file",
         [](const fs::path& d) {
             spit(d / "doc.md", "x");
             fs::permissions(d / "doc.md", fs::perms::owner_read);
         },
         "doc.md", true, 10, "the file is read-only"},
        {"a new file in a read-only folder",
         [](const fs::path& d) { fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec); }, "doc.md", false,
         10, "the folder is read-only"},
        {"a missing folder", [](const fs::path&) {}, "missing/doc.md", false, 10, "the folder does not exist"},
        {"a full disk, by rename", [](const fs::path& d) { spit(d / "doc.md", "x"); }, "doc.md", true, 1 << 20,
         "no space left on the disk"},
        {"a full disk, new", [](const fs::path&) {}, "doc.md", false, 1 << 20, "no space left on the disk"},
        {"a read-only disk", [](const fs::path& d) { spit(d / "doc.md", "x"); }, "doc.md", true, 10,
         "the disk is read-only"},
    };
    for (const auto& c : cases) {
        TempDir base;
        const fs::path recovery = base.path() / "recovery";
        int pipe_fds[2];
        ASSERT_EQ(::pipe(pipe_fds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipe_fds[0]);
            auto say = [&](const std::string& text) {
                (void)!::write(pipe_fds[1], text.data(), text.size());
                ::_exit(0);
            };
            const fs::path dir = base.path() / "mnt";
            fs::create_directories(dir);
            const int flags = ::geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
            if (::unshare(flags) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k,mode=0777") != 0)
                say("skip: no mount namespace");
            c.prepare(dir);
            // Permissions bind nobody, not root: everything there is nobody's.
            if (::geteuid() == 0) {
                (void)!::chown(dir.c_str(), 65534, 65534);
                if (fs::exists(dir / "doc.md")) (void)!::chown((dir / "doc.md").c_str(), 65534, 65534);
            }
            std::optional<std::string> expected;
            if (c.existing) expected = version_of(dir / c.file);
            if (std::string(c.reason) == "the disk is read-only" &&
                ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                say("skip: no read-only remount");
            fs::create_directories(recovery);
            fs::permissions(base.path(), fs::perms::all);
            fs::permissions(recovery, fs::perms::all);
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) say("skip: cannot become nobody");
            const auto saved =
                save_document(dir / c.file, std::string(c.size, 'n'), {expected, recovery / "nobody's", {}});
            say(saved ? "saved" : saved.error());
        }
        ::close(pipe_fds[1]);
        std::string answer;
        char buffer[256];
        for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, got);
        ::close(pipe_fds[0]);
        ::waitpid(pid, nullptr, 0);
        if (answer.rfind("skip", 0) == 0) GTEST_SKIP() << answer;
        EXPECT_EQ(answer, c.reason) << c.what;
    }
}

}  // namespace
}  // namespace oradel::os
