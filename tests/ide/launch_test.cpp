// The launch commands: environment, configuration file, system prompt, port.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <sys/stat.h>

#include <boost/asio/thread_pool.hpp>

#include "host/app.h"
#include "ide/ide.h"
#include "os/private_files.h"
#include "ide/shared_state.h"
#include "temp_home.h"
#include "tests/common/quiet_app.h"

namespace oradel::ide {
namespace {

class FakeApp : public oradel::testing::QuietApp {
public:
    explicit FakeApp(std::filesystem::path data) : QuietApp(std::move(data)) {}
};

// Binary mode makes the size comparisons below count the bytes on disk. A file that cannot be
// opened yields an empty string rather than an error, and the content check in the calling test
// then fails.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keeps just the nine permission bits. stat follows symbolic links, so for a link this is the mode
// of its target. The struct starts zeroed, so a path that cannot be examined gives 0, which
// matches none of the modes expected here.
unsigned mode_of(const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

TEST(LaunchCommands, EnvironmentAndPort) {
    IdeHandle handle{{}, std::make_shared<IdeSharedState>("tok"), 51234};
    // The port appears as text here because environment values are strings, while ide_port gives
    // the same port as a number.
    EXPECT_EQ(
        ide_env(handle).dump(),
        R"({"CLAUDE_CODE_SSE_PORT":"51234","ENABLE_IDE_INTEGRATION":"true","TERMINAL_EMULATOR":"JetBrains-JediTerm"})");
    EXPECT_EQ(ide_port(handle), 51234);
    // A disabled handle still yields the port variable, as the text "0", so the key can be read
    // without checking the handle first.
    EXPECT_EQ(ide_env(disabled_handle())["CLAUDE_CODE_SSE_PORT"], "0");
    EXPECT_EQ(ide_port(disabled_handle()), 0);
}

TEST(LaunchCommands, SystemPromptShape) {
    const std::string_view prompt = ide_system_prompt();
    EXPECT_NE(prompt.back(), '\n');
    // Seven line breaks and no trailing one make eight lines, counting the blank ones.
    EXPECT_EQ(std::count(prompt.begin(), prompt.end(), '\n'), 7);
    EXPECT_NE(prompt.find("\n\n- `mcp__oradel__getCurrentDocument` - полный markdown текущего документа\n"),
              std::string_view::npos);
    EXPECT_EQ(prompt.find("Ты работаешь в редакторе блочного markdown-документа \"Oradel\". "), 0u);
    EXPECT_NE(prompt.find("сервера `oradel` для получения live-контекста:\n\n"), std::string_view::npos);
    EXPECT_NE(prompt.find("папки рабочего пространства\n\nВАЖНО: "), std::string_view::npos);
    EXPECT_TRUE(prompt.ends_with("инструменты дают живое состояние редактора."));
}

TEST(LaunchCommands, ConfigFileWrittenWholeAndPrivate) {
    testing::TempHome home;
    const auto data = home.path() / "data" / "app.oradel";
    FakeApp app(data);
    IdeHandle handle{{}, std::make_shared<IdeSharedState>("0123-token"), 51234};

    // Creates the parent alone. The app.oradel folder itself is left for ide_mcp_config_path to
    // make, so the 0700 check further down measures a folder that the call created.
    std::filesystem::create_directories(data.parent_path());
    auto path = ide_mcp_config_path(app, handle);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(path.value(), (data / "mcp-config.json").string());
    const std::string expected =
        "{\n  \"mcpServers\": {\n    \"oradel\": {\n      \"headers\": {\n"
        "        \"x-claude-code-ide-authorization\": \"0123-token\"\n      },\n"
        "      \"type\": \"http\",\n      \"url\": \"http://127.0.0.1:51234/mcp\"\n    }\n  }\n}";
    EXPECT_EQ(slurp(path.value()), expected);
    EXPECT_EQ(mode_of(path.value()), 0600u);
    EXPECT_EQ(mode_of(data), 0700u) << "a data folder it creates is private";

    // An old, longer file is replaced whole.
    { std::ofstream(path.value(), std::ios::trunc) << std::string(5000, 'x'); }
    // The 5000 bytes written above are longer than the new text, so a write that did not drop the
    // old tail would show up in the size check.
    ASSERT_TRUE(ide_mcp_config_path(app, disabled_handle()));
    EXPECT_NE(slurp(path.value()).find("\"url\": \"http://127.0.0.1:0/mcp\"\n"), std::string::npos);
    // The two files differ in token and port alone. The fifteen characters of "0123-token" and
    // "51234" go and the single digit "0" comes in, so the new file must be fourteen bytes
    // shorter.
    EXPECT_EQ(slurp(path.value()).size(), expected.size() - std::string("0123-token51234").size() + 1);
}

TEST(LaunchCommands, ConfigFileFailures) {
    testing::TempHome home;
    // An empty data path is refused with its own message, before any system error could arise from
    // using it.
    FakeApp no_folder{std::filesystem::path()};
    auto r = ide_mcp_config_path(no_folder, disabled_handle());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "unknown path");

    // A plain file stands where a parent folder would be needed, so creating "file/sub" fails with
    // the system's "Not a directory" error, number 20 on Linux, and that text must reach the
    // caller.
    const auto blocker = home.path() / "file";
    std::ofstream(blocker) << "x";
    FakeApp under_file(blocker / "sub");
    r = ide_mcp_config_path(under_file, disabled_handle());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Not a directory (os error 20)");
}

// A folder name that is not UTF-8 comes back with one U+FFFD per maximal
// ill-formed subpart, as terminal output is decoded.
TEST(LaunchCommands, ConfigPathDecodedLossily) {
    testing::TempHome home;
    // E2 82 begins a three-byte sequence, but 41 is the letter A and cannot continue it, so the
    // two bytes form one ill-formed subpart and A survives. The literal is split because "b" is a
    // hex digit and would otherwise be read as part of the \x41 escape.
    const auto data = home.path() /
                      "a\xE2\x82\x41"
                      "b";
    FakeApp app(data);
    auto path = ide_mcp_config_path(app, disabled_handle());
    ASSERT_TRUE(path) << path.error();
    // One replacement character, EF BF BD, stands for both bad bytes. The returned text therefore
    // differs from the folder's real name on disk.
    EXPECT_EQ(path.value(), (home.path() /
                             "a\xEF\xBF\xBD"
                             "Ab" /
                             "mcp-config.json")
                                .string());
}

TEST(PrivateFiles, ExistingFoldersAreReused) {
    testing::TempHome home;
    const auto folder = home.path() / ".claude" / "ide";
    std::filesystem::create_directories(home.path() / ".claude");
    // The parent exists but the folder does not, so the first call creates it. The second call
    // finds it in place and must still succeed.
    ASSERT_TRUE(os::create_private_folders(folder));
    ASSERT_TRUE(os::create_private_folders(folder));
    EXPECT_EQ(mode_of(folder), 0700u);
    ASSERT_TRUE(os::write_private_file(folder / "f", "one"));
    ASSERT_TRUE(os::write_private_file(folder / "f", "two"));
    EXPECT_EQ(slurp(folder / "f"), "two");
    // Counts what is left after two writes to the same name: a leftover temporary file would raise
    // this to two or more.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
}

TEST(PrivateFiles, TheFolderItselfIsTightenedParentsAreLeft) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        // Builds the starting state before the call under test. The first argument is the
        // temporary home, the second the folder that will be asked for; the "created" case does
        // nothing, so both the folder and its parent are missing.
        std::function<void(const fs::path& home, const fs::path& folder)> arrange;
        unsigned folder_mode;  // of the folder, or of the link's target
    } cases[] = {
        {"open to everybody",
         [](const fs::path&, const fs::path& f) {
             fs::create_directories(f);
             ::chmod(f.c_str(), 0777);
         },
         0700},
        {"readable by others",
         [](const fs::path&, const fs::path& f) {
             fs::create_directories(f);
             ::chmod(f.c_str(), 0755);
         },
         0700},
        {"already private",
         [](const fs::path&, const fs::path& f) {
             fs::create_directories(f);
             ::chmod(f.c_str(), 0700);
         },
         0700},
        {"never widened",
         [](const fs::path&, const fs::path& f) {
             // Tightening only removes bits: 0510 loses the group's execute bit and becomes 0500.
             // The owner's missing write bit is not added, as setting a flat 0700 would do.
             fs::create_directories(f);
             ::chmod(f.c_str(), 0510);
         },
         0500},
        {"a link to a folder kept elsewhere",
         [](const fs::path& h, const fs::path& f) {
             fs::create_directories(h / "dotfiles" / "ide");
             ::chmod((h / "dotfiles" / "ide").c_str(), 0775);
             fs::create_directories(f.parent_path());
             fs::create_directory_symlink(h / "dotfiles" / "ide", f);
         },
         0700},
        {"created", [](const fs::path&, const fs::path&) {}, 0700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempHome home;
        const auto parent = home.path() / ".claude";
        const auto folder = parent / "ide";
        c.arrange(home.path(), folder);
        // Must be read after arrange and before the call, since the call itself creates a missing
        // parent.
        const bool had_parent = fs::exists(parent);
        // Sets a known open mode whatever the umask gave, so finding 0755 afterwards proves that
        // the call left the parent alone.
        if (had_parent) ::chmod(parent.c_str(), 0755);
        ASSERT_TRUE(os::create_private_folders(folder));
        EXPECT_EQ(mode_of(folder), c.folder_mode);
        EXPECT_EQ(mode_of(parent), had_parent ? 0755u : 0700u) << "a parent that exists is not the folder asked for";
        if (std::string(c.name) == "a link to a folder kept elsewhere") {
            EXPECT_TRUE(fs::is_symlink(folder)) << "the link is followed, not replaced";
            // Writing through the link must land in the target folder, which shows that the link
            // still leads there after tightening.
            ASSERT_TRUE(os::write_private_file(folder / "f", "x"));
            EXPECT_TRUE(fs::exists(home.path() / "dotfiles" / "ide" / "f"));
        }
        ::chmod(folder.c_str(), 0700);  // lets the clean-up remove the read-only case
    }
}

TEST(LaunchCommands, AnExistingDataFolderOpenToOthersIsMadePrivate) {
    testing::TempHome home;
    const auto data = home.path() / "data" / "app.oradel";
    // Unlike the earlier test, the folder already exists with mode 0755 when the configuration is
    // written, so the call has to tighten it rather than create it.
    std::filesystem::create_directories(data);
    ::chmod(data.c_str(), 0755);
    FakeApp app(data);
    IdeHandle handle{{}, std::make_shared<IdeSharedState>("0123-token"), 51234};
    ASSERT_TRUE(ide_mcp_config_path(app, handle));
    EXPECT_EQ(mode_of(data), 0700u);
    EXPECT_EQ(mode_of(data / "mcp-config.json"), 0600u);
}

}  // namespace
}  // namespace oradel::ide
