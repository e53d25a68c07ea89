/*
 * Checks the rules that decide which paths a file command may touch, without running any command.
 * A path argument is first made absolute and normal, then matched against allowed and denied
 * patterns whose leading variable stands for a folder. The variables come from a lookup function,
 * so most tests pass a fixed one, and the last test checks the lookup built from the environment.
 */
#include "host/plugins/fs_scope.h"

#include <gtest/gtest.h>

using namespace oradel::host;
namespace fs = std::filesystem;

namespace {

std::optional<fs::path> test_variables(std::string_view name) {
    if (name == "HOME") return fs::path("/home/ana");
    if (name == "APPLOCALDATA") return fs::path("/home/ana/.local/share/com.merovast.oradel");
    // A folder name that holds a wildcard character, to show that only the pattern's own stars are
    // special.
    if (name == "ODD") return fs::path("/srv/a*b");
    return std::nullopt;
}

}  // namespace

TEST(PathPattern, Matches) {
    const std::tuple<const char*, const char*, bool> rows[] = {
        {"**", "/", true},
        {"**", "/etc/passwd", true},
        {"**/*", "/etc/passwd", true},
        {"**/*", "/", false},
        {"$HOME", "/home/ana", true},
        {"$HOME", "/home/ana/notes.md", false},
        {"$HOME/*", "/home/ana/notes.md", true},
        {"$HOME/*", "/home/ana/docs/notes.md", false},
        {"$HOME/**", "/home/ana/docs/deep/notes.md", true},
        {"$HOME/**", "/home/ana", true},
        {"$HOME/**", "/home/anabel/notes.md", false},
        {"$HOME/*.md", "/home/ana/notes.md", true},
        {"$HOME/*.md", "/home/ana/notes.txt", false},
        {"$APPLOCALDATA/**", "/home/ana/.local/share/com.merovast.oradel/device-id", true},
        {"$DESKTOP/**", "/home/ana/Desktop/x", false},  // no folder for it here: matches nothing
        {"$ODD/*", "/srv/a*b/x", true},
        {"$ODD/*", "/srv/axxb/x", false},  // a variable's folder is matched literally
        {"/tmp/?.md", "/tmp/a.md", true},
        {"/tmp/?.md", "/tmp/ab.md", false},
    };
    for (const auto& [pattern, path, expected] : rows)
        EXPECT_EQ(path_pattern_matches(pattern, path, test_variables), expected) << pattern << " ~ " << path;
}

TEST(FileScope, DeniedEntriesWin) {
    FileScope scope({{{"path", "$HOME/**"}}}, {{{"path", "$HOME/.ssh/**"}}}, test_variables);
    EXPECT_TRUE(scope.admits("/home/ana/notes.md"));
    EXPECT_FALSE(scope.admits("/home/ana/.ssh/id_ed25519"));
    EXPECT_FALSE(scope.admits("/etc/passwd"));
    // With no allowed entry nothing is admitted; an empty scope does not mean no limits.
    FileScope empty({}, {}, test_variables);
    EXPECT_FALSE(empty.admits("/home/ana/notes.md"));
}

TEST(PathArgument, IsAbsoluteAndNormal) {
    // Dots, doubled slashes and a trailing slash go away, and a file URL is percent-decoded. The
    // .ssh row shows why this comes before matching: its raw text seems to lie in docs.
    const std::pair<const char*, const char*> good[] = {
        {"/home/ana/notes.md", "/home/ana/notes.md"}, {"/home/ana/docs/../.ssh/key", "/home/ana/.ssh/key"},
        {"/home/ana/./a//b/", "/home/ana/a/b"},       {"file:///home/ana/My%20Notes.md", "/home/ana/My Notes.md"},
        {"file://localhost/tmp/a.md", "/tmp/a.md"},   {"/", "/"},
    };
    for (const auto& [text, expected] : good) {
        auto path = path_from_argument({{"path", text}});
        ASSERT_TRUE(path) << text << ": " << path.error();
        EXPECT_EQ(path.value(), fs::path(expected)) << text;
    }
    // A file URL may name no host or localhost; another host is refused and not dropped. In the
    // baseDir row the path is relative too, and the baseDir error is the one reported.
    const std::pair<nlohmann::json, const char*> bad[] = {
        {{{"path", "notes.md"}}, "path must be absolute: notes.md"},
        {{{"path", 5}}, "invalid type for key path: expected a string"},
        {nlohmann::json::object(), "missing required key path"},
        {{{"path", "a.md"}, {"options", {{"baseDir", 15}}}}, "baseDir is not supported: pass an absolute path"},
        {{{"path", "file://server/share/a.md"}}, "unsupported file URL: file://server/share/a.md"},
    };
    for (const auto& [args, error] : bad) {
        auto path = path_from_argument(args);
        ASSERT_FALSE(path) << args.dump();
        EXPECT_EQ(path.error(), error);
    }
}

TEST(PathArgument, PlatformVariables) {
    ::setenv("HOME", "/home/ana", 1);
    ::setenv("XDG_CONFIG_HOME", "/home/ana/cfg", 1);
    ::unsetenv("XDG_CACHE_HOME");
    // The environment must be set before this call. The last part of the given folder also names
    // the config and cache folders, and with XDG_CACHE_HOME unset the cache falls back to .cache
    // under HOME.
    auto vars = platform_scope_variables("/home/ana/.local/share/com.merovast.oradel");
    EXPECT_EQ(vars("HOME"), fs::path("/home/ana"));
    EXPECT_EQ(vars("APPLOCALDATA"), fs::path("/home/ana/.local/share/com.merovast.oradel"));
    EXPECT_EQ(vars("APPCONFIG"), fs::path("/home/ana/cfg/com.merovast.oradel"));
    EXPECT_EQ(vars("APPCACHE"), fs::path("/home/ana/.cache/com.merovast.oradel"));
    // A name without a folder gives nullopt, and a pattern that starts with it matches nothing.
    EXPECT_EQ(vars("PICTURE"), std::nullopt);
}
