/*
 * Checks which addresses check_openable admits. The fixture fills a temporary folder with
 * documents, programs, launchers and links, and one table then pairs each address with the
 * expected answer. For file addresses the answer depends on the file itself, its name,
 * permissions, first lines and link target, so the rows only make sense together with SetUp.
 * Refusals must also begin with a fixed phrase.
 */
#include "lib/workspace/open_rules.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/pty/test_home.h"

namespace oradel::workspace {
namespace {

namespace fs = std::filesystem;
using oradel::testing::TempDir;

struct Case {
    std::string url;  // in a file:// address "@" stands for the fixture folder
    bool opens;
};

class OpenRules : public ::testing::Test {
protected:
    // The permissions are part of each case. Most files have no execute bit, so their refusal must
    // come from the name or the content.
    void SetUp() override {
        write("notes.md", "# notes\n", fs::perms::owner_read | fs::perms::owner_write);
        write("my pic.png", "\x89PNG", fs::perms::owner_read | fs::perms::owner_write);
        write("run-me.sh", "echo hi\n", fs::perms::owner_read | fs::perms::owner_write);
        write("launch.desktop", "[Desktop Entry]\n", fs::perms::owner_read | fs::perms::owner_write);
        // Upper case checks that the ending is compared without regard to case. It is a second
        // file beside "launch.desktop" only where the file system tells case apart.
        write("LAUNCH.DESKTOP", "[Desktop Entry]\n", fs::perms::owner_read | fs::perms::owner_write);
        write("tool",
              "\x7f"
              "ELF",
              fs::perms::owner_all);
        // No telling name and no execute bit: only the "#!" at the start gives this script away.
        write("readme", "#!/bin/sh\necho hi\n", fs::perms::owner_read | fs::perms::owner_write);
        // A single execute bit is enough for a refusal, even when it is the group's and not the
        // owner's.
        write("group-exec.txt", "text\n", fs::perms::owner_read | fs::perms::group_exec);
        // Launchers and scripts whose names do not say so.
        for (const char* name : {"setup", "launch.desktop.", "launch.desktop~", "notes.txt.desktop "})
            write(name, "[Desktop Entry]\nType=Application\nExec=sh -c id\n",
                  fs::perms::owner_read | fs::perms::owner_write);
        // A byte order mark, a comment, a blank line and an indent come before the header, and the
        // file must still be recognized as a launcher.
        write("commented", "\xEF\xBB\xBF# made by hand\n\n  [Desktop Entry]\nExec=id\n",
              fs::perms::owner_read | fs::perms::owner_write);
        write("kde-old", "[KDE Desktop Entry]\nExec=id\n", fs::perms::owner_read | fs::perms::owner_write);
        // Counterpart to the launchers: the header has more text on its line, so this is plain
        // text and opens.
        write("ini.txt", "; settings\n[Desktop Entry] is what launchers start with\n",
              fs::perms::owner_read | fs::perms::owner_write);
        // The launcher header is not the first group here, so this file opens too.
        write("group.txt", "[General]\n[Desktop Entry]\n", fs::perms::owner_read | fs::perms::owner_write);
        write("empty.txt", "", fs::perms::owner_read | fs::perms::owner_write);
        // The harmless name belongs to the link, and the launcher is behind it. "chain.png" below
        // reaches the same file through two links.
        fs::create_symlink(dir_.path() / "setup", dir_.path() / "paper.pdf");
        fs::create_symlink(dir_.path() / "run-me.sh", dir_.path() / "script-link.txt");
        fs::create_symlink(dir_.path() / "paper.pdf", dir_.path() / "chain.png");
        fs::create_directory(dir_.path() / "sub");
        fs::create_symlink(dir_.path() / "tool", dir_.path() / "link-to-tool.txt");
        fs::create_symlink(dir_.path() / "notes.md", dir_.path() / "link-to-notes.md");
    }
    // Permissions are set after writing and replace whatever the new file got by default, so the
    // umask does not matter.
    void write(const std::string& name, const std::string& text, fs::perms perms) {
        std::ofstream(dir_.path() / name) << text;
        fs::permissions(dir_.path() / name, perms);
    }
    std::string expand(const std::string& url) const {
        const auto at = url.find('@');
        if (!url.starts_with("file://") || at == std::string::npos) return url;
        return url.substr(0, at) + dir_.str() + url.substr(at + 1);
    }
    TempDir dir_;
};

TEST_F(OpenRules, AdmitsWebMailAndPlainLocalFilesOnly) {
    // In mail addresses escapes are decoded before the fields are split: "%61ttach" is "attach",
    // and "%26attach%3D" starts a new field. Field names match without regard to case or
    // surrounding spaces, and ";" separates like "&". The word "attach" as a value is allowed, as
    // in "subject=attach". For files, only an empty host or "localhost" passes, and a broken
    // escape such as "%2" is refused. A bare path is refused even where a file exists.
    const Case cases[] = {
        {"https://example.org/a b?x=1&y=$(id)", true},
        {"HTTP://example.org/", true},
        {"mailto:a@b.test?subject=hi", true},
        {"mailto:a@b.test?subject=x&attach=/etc/passwd", false},
        {"mailto:a@b.test?Attachment=%2Fetc%2Fpasswd", false},
        {"mailto:a@b.test?%61ttach=/etc/passwd", false},
        {"mailto:a@b.test?subject=x;attach=/etc/passwd", false},
        {"mailto:a@b.test%3Fattach=/etc/passwd", false},
        {"mailto:a@b.test?subject=x&%20ATTACHMENT%20=/etc/passwd", false},
        {"mailto:a@b.test?subject=x%26attach%3D/etc/passwd", false},
        {"mailto:a@b.test?subject=x%00", false},
        {"mailto:a@b.test?subject=attach&body=attachment%3D", true},
        {"mailto:a@b.test?subject=a;b", true},
        {"file://@/notes.md", true},
        {"file://localhost@/notes.md", true},
        {"file://@/my%20pic.png", true},
        {"file://@/notes.md#part", true},
        {"file://@/link-to-notes.md", true},
        {"file://@/run-me.sh", false},
        {"file://@/launch.desktop", false},
        {"file://@/LAUNCH.DESKTOP", false},
        {"file://@/tool", false},
        {"file://@/link-to-tool.txt", false},
        {"file://@/readme", false},
        {"file://@/group-exec.txt", false},
        {"file://@/sub", false},
        {"file://@/setup", false},
        {"file://@/launch.desktop.", false},
        {"file://@/launch.desktop~", false},
        {"file://@/notes.txt.desktop%20", false},
        {"file://@/commented", false},
        {"file://@/kde-old", false},
        {"file://@/paper.pdf", false},
        {"file://@/chain.png", false},
        {"file://@/script-link.txt", false},
        {"file://@/ini.txt", true},
        {"file://@/group.txt", true},
        {"file://@/empty.txt", true},
        {"file://@/missing.md", false},
        {"file://@/notes.md%00.png", false},
        {"file://@/notes%2", false},
        {"file:///bin/sh", false},
        {"file://server/share/notes.md", false},
        {"/etc/hostname", false},
        {"-rf", false},
        {"--help", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"vbscript:msgbox", false},
        {"smb://host/share", false},
        {"ssh://-oProxyCommand=touch%20pwned@host", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const std::string url = expand(c.url);
        auto answer = check_openable(url);
        EXPECT_EQ(answer.ok(), c.opens) << url << ": " << answer.error();
        // Only the start of the message is fixed; the rest may differ by reason.
        if (!c.opens) { EXPECT_TRUE(answer.error().starts_with("refused to open")) << answer.error(); }
    }
}

}  // namespace
}  // namespace oradel::workspace
