/*
 * Runs DocumentWrites against real files in a temporary folder. The first test sends one object
 * through a table of reads, whole writes and edits, so each row depends on the state the rows
 * above it left, and the order of rows is part of the test. The second test rewrites one document
 * with different bytes, reads it, and then tries an edit that may succeed only when the bytes were
 * UTF-8. Both compare the file on disk as well as the answer.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "lib/workspace/document_writes.h"
#include "os/file_access.h"
#include "tests/pty/test_home.h"

namespace oradel::workspace {
namespace {

namespace fs = std::filesystem;
using oradel::testing::TempDir;

// Binary mode returns the bytes unchanged, so the comparisons are exact. A file that cannot be
// opened reads as an empty string.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A sequence of reads and saves of real files: after each save the file holds
// exactly the text the page has, and an edit whose base is not the text read or
// written here (another revision, another file, a failed read or write, a range
// that does not fit) is refused without touching any file.
TEST(DocumentWrites, TheFileHoldsTheTextOfEverySaveAndStaleEditsAreRefused) {
    TempDir dir;
    const std::string a = (dir.path() / "a.md").string();
    const std::string b = (dir.path() / "b.md").string();
    // The folder "missing" is never made, so reads and writes of this path both fail with the
    // system's error.
    const std::string unwritable = (dir.path() / "missing" / "c.md").string();
    std::ofstream(a) << "on disk";
    // Writes whatever the file holds: the versions are another test's matter.
    DocumentWrites writes(
        [](const fs::path& path, std::string_view text, const os::SaveOptions&) -> Result<std::string> {
            // The write error is passed on as it is, so DocumentWrites sees the failure that the
            // row "a failed whole write elsewhere" needs.
            if (auto wrote = os::write_file(path, text, os::WriteOptions{}); !wrote) return fail(wrote.error());
            return std::string("written");
        });
    const os::SaveOptions options;

    enum Kind { reading, whole, edit };
    // Only edit rows use base, from and to. The field a_after is what a.md holds after the step,
    // even when the step names another path.
    struct Step {
        const char* what;
        std::string path;
        Kind kind;
        // An edit replaces the text from "from" up to but not including "to", counted in the text
        // of revision "base". In "# café", 2 to 6 covers "café", and equal offsets insert without
        // removing.
        std::uint32_t base, from, to;
        std::string text;
        // The number this step's text gets if accepted, which the next edit must name as its base.
        // Numbers may go back: the first whole write takes 1 after 3 was used. A refused edit
        // leaves the base alone: after the stale edits numbered 3, the replacement on base 2 still
        // applies.
        std::uint32_t revision;
        const char* error;  // nullptr: written; "": the system's text
        std::string a_after;
    };
    const char* stale = kStaleDocumentEdit;
    // A failed read or whole write drops the base even when it names another file. After the
    // failed write numbered 5, an edit of a.md on base 4 is stale, although a.md itself did not
    // change, and a new whole text is needed first. In "# café 😀 end" the emoji takes offsets 7
    // and 8, so 9 inserts right after it and 8 falls inside it.
    const Step steps[] = {
        {"an edit before any whole text", a, edit, 0, 0, 0, "x", 1, stale, "on disk"},
        {"the text read", a, reading, 0, 0, 0, "", 1, nullptr, "on disk"},
        {"a failed read elsewhere", unwritable, reading, 0, 0, 0, "", 2, "", "on disk"},
        {"an edit after the failed read", a, edit, 1, 0, 0, "x", 3, stale, "on disk"},
        {"the text read again", a, reading, 0, 0, 0, "", 2, nullptr, "on disk"},
        {"an edit of the text read", a, edit, 2, 2, 2, " still", 3, nullptr, "on still disk"},
        {"the whole text", a, whole, 0, 0, 0, "# caf\u00e9 \U0001F600 end", 1, nullptr, "# caf\u00e9 \U0001F600 end"},
        // UTF-16 offsets: the emoji counts two.
        {"an insertion", a, edit, 1, 9, 9, "!", 2, nullptr, "# caf\u00e9 \U0001F600! end"},
        {"an edit of the revision before", a, edit, 1, 0, 0, "y", 3, stale, "# caf\u00e9 \U0001F600! end"},
        {"a range inside the emoji", a, edit, 2, 8, 8, "y", 3, stale, "# caf\u00e9 \U0001F600! end"},
        {"a range past the end", a, edit, 2, 0, 99, "y", 3, stale, "# caf\u00e9 \U0001F600! end"},
        {"a backwards range", a, edit, 2, 2, 1, "y", 3, stale, "# caf\u00e9 \U0001F600! end"},
        {"an edit of another file", b, edit, 2, 0, 0, "y", 3, stale, "# caf\u00e9 \U0001F600! end"},
        {"a replacement", a, edit, 2, 2, 6, "cafe", 3, nullptr, "# cafe \U0001F600! end"},
        {"a deletion", a, edit, 3, 0, 2, "", 4, nullptr, "cafe \U0001F600! end"},
        {"a failed whole write elsewhere", unwritable, whole, 0, 0, 0, "z", 5, "", "cafe \U0001F600! end"},
        {"an edit after the failed write", a, edit, 4, 0, 0, "y", 6, stale, "cafe \U0001F600! end"},
        {"the whole text again", a, whole, 0, 0, 0, "two\n\nlines\n", 7, nullptr, "two\n\nlines\n"},
        {"an edit of it", a, edit, 7, 5, 10, "rows", 8, nullptr, "two\n\nrows\n"},
        {"a relative path", "a.md", whole, 0, 0, 0, "r", 9, "a document path must be absolute: a.md", "two\n\nrows\n"},
    };
    for (const auto& step : steps) {
        // The three calls answer different types, so each is reduced to success or an error text
        // for the shared checks below.
        Result<void> result;
        if (step.kind == reading) {
            const auto text = writes.read(step.path, step.revision);
            result = text ? Result<void>() : Result<void>(fail(text.error()));
            // Both readings that succeed are of a.md, so a_after is also the text the read must
            // return.
            if (text) { EXPECT_EQ(text.value().text, step.a_after) << step.what; }
        } else if (step.kind == whole) {
            const auto version = writes.write_whole(step.path, step.text, step.revision, options);
            result = version ? Result<void>() : Result<void>(fail(version.error()));
        } else {
            const auto version =
                writes.write_edit(step.path, {step.base, step.from, step.to, step.text}, step.revision, options);
            result = version ? Result<void>() : Result<void>(fail(version.error()));
        }
        if (!step.error) {
            EXPECT_TRUE(result.ok()) << step.what << ": " << result.error();
        } else {
            // Ends the test at once, because the later rows would start from a state they do not
            // expect.
            ASSERT_FALSE(result.ok()) << step.what;
            if (*step.error) { EXPECT_EQ(result.error(), step.error) << step.what; }
        }
        // Checked after refused steps and steps on other paths too, which shows that they left
        // a.md alone.
        EXPECT_EQ(read(a), step.a_after) << step.what;
    }
    EXPECT_FALSE(fs::exists(b)) << "a refused edit creates nothing";
}

// What a read tells the page: the text, its version, and whether the bytes
// were UTF-8 (else they read with U+FFFD, and edits have no base to apply
// to); a file with NUL bytes is refused. A crashed save's temporary file
// beside the document goes at the read.
TEST(DocumentWrites, AReadSaysWhetherTheBytesWereUtf8AndRefusesNulBytes) {
    TempDir dir;
    // The fields text and utf8 count only when error is nullptr.
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;  // nullptr: read
        std::string text;
        bool utf8;
    };
    // The two bytes of the cut sequence become one U+FFFD, not two. The NUL rows give their
    // length, since a string built from a bare literal would end at the first NUL.
    const Case cases[] = {
        {"UTF-8", "caf\xc3\xa9 \xf0\x9f\x98\x80\n", nullptr, "caf\u00e9 \U0001F600\n", true},
        {"Latin-1", "caf\xe9 na\xefve\n", nullptr, "caf\uFFFD na\uFFFDve\n", false},
        {"a cut sequence at the end", "ab\xe2\x82", nullptr, "ab\uFFFD", false},
        {"an empty file", "", nullptr, "", true},
        {"NUL bytes", std::string("PNG\0\0\x01", 6), kNotTextFile, "", false},
        {"one NUL in Latin-1", std::string("caf\xe9\0", 5), kNotTextFile, "", false},
    };
    // No writing function is passed, unlike in the first test, so edits go through the default
    // one.
    DocumentWrites writes;
    // Runs on through all cases: the first reads as 1 and edits to 2, the second reads as 3.
    std::uint32_t revision = 0;
    for (const auto& c : cases) {
        const fs::path path = dir.path() / "doc.md";
        // Truncating the same path removes the "x" that the edit of the case before put in front.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        const fs::path leftover = dir.path() / ".doc.md.Ab12Cd.saving";
        std::ofstream(leftover) << "a crashed save";
        const auto opened = writes.read(path.string(), ++revision);
        // Checked before the error branch, so the leftover must go even when the document is
        // refused.
        EXPECT_FALSE(fs::exists(leftover)) << c.what;
        if (c.error) {
            ASSERT_FALSE(opened.ok()) << c.what;
            EXPECT_EQ(opened.error(), c.error) << c.what;
            continue;
        }
        ASSERT_TRUE(opened.ok()) << c.what << ": " << opened.error();
        EXPECT_EQ(opened.value().text, c.text) << c.what;
        EXPECT_EQ(opened.value().utf8, c.utf8) << c.what;
        EXPECT_EQ(opened.value().version, document_version(path.string()).value()) << c.what;
        const os::SaveOptions replacing{opened.value().version, dir.path() / "recovery", {}};
        const auto edited = writes.write_edit(path.string(), {revision, 0, 0, "x"}, revision + 1, replacing);
        if (c.utf8) {
            ASSERT_TRUE(edited.ok()) << c.what << ": " << edited.error();
            EXPECT_EQ(read(path), "x" + c.bytes) << c.what;
        } else {
            // The page's text holds U+FFFD where the file has other bytes, so writing it back
            // would replace the single byte E9 with the three bytes of U+FFFD.
            ASSERT_FALSE(edited.ok()) << c.what;
            EXPECT_EQ(edited.error(), kStaleDocumentEdit) << c.what;
            EXPECT_EQ(read(path), c.bytes) << c.what << ": the file is untouched";
        }
        ++revision;
    }
}

}  // namespace
}  // namespace oradel::workspace
