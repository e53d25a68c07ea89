/*
 * Pins down what the main window may call. The first tests inspect the resolved table itself: its
 * keys, the grants under each key and the file scope. The next ones ask allows() on behalf of
 * different callers, where a command passes only if a grant fits the caller's window and origin.
 * The last ones resolve a small capability built by hand and try the label patterns on their own,
 * so changes to the permission set do not disturb them.
 */
#include "config/permission_access.h"

#include <gtest/gtest.h>

using namespace oradel::config;

namespace {

const ResolvedAccess& access() { return main_window_access(); }

// A missing key counts as 0, so a lost grant shows up as a failed count and not as an exception
// from at().
std::size_t grants_of(const std::string& key) {
    auto it = access().allowed.find(key);
    return it == access().allowed.end() ? 0 : it->second.size();
}

}  // namespace

TEST(MainWindowAccess, KeysAndGrantsCount) {
    EXPECT_EQ(access().allowed.size(), 117u);
    std::size_t grants = 0;
    for (const auto& [key, list] : access().allowed) grants += list.size();
    // Ten more than the keys, because some commands are granted by several permissions; the next
    // test lists them.
    EXPECT_EQ(grants, 127u);
    EXPECT_TRUE(access().denied.empty());
    EXPECT_TRUE(access().command_scopes.empty());
    // With this off, commands without the "plugin:" prefix pass although no key lists them, as the
    // later tests expect of "pty_start".
    EXPECT_FALSE(access().app_commands_checked);

    std::map<std::string, std::size_t> per_plugin;
    // Cuts out the name between the 7 characters of "plugin:" and the bar: in "plugin:fs|exists"
    // the bar is at 9, so 2 characters are taken. A key without a bar would run to its end and
    // fail the comparison as an unknown name.
    for (const auto& [key, list] : access().allowed) per_plugin[key.substr(7, key.find('|') - 7)]++;
    const std::map<std::string, std::size_t> expected = {{"app", 8},     {"clipboard-manager", 2},
                                                         {"dialog", 3},  {"event", 4},
                                                         {"fs", 14},     {"image", 5},
                                                         {"menu", 22},   {"path", 8},
                                                         {"process", 2}, {"resources", 1},
                                                         {"tray", 12},   {"updater", 4},
                                                         {"webview", 4}, {"window", 28}};
    EXPECT_EQ(per_plugin, expected);
}

TEST(MainWindowAccess, GrantCountsOfRepeatedKeys) {
    // The rows above 1 explain the ten extra grants: three from the dialog message and one from
    // each of seven others. The rows at 1 guard against unwanted repeats.
    const std::pair<const char*, std::size_t> rows[] = {
        {"plugin:dialog|message", 4},     {"plugin:dialog|open", 2},
        {"plugin:dialog|save", 2},        {"plugin:fs|exists", 2},
        {"plugin:fs|mkdir", 2},           {"plugin:fs|read_file", 2},
        {"plugin:fs|read_text_file", 2},  {"plugin:process|restart", 2},
        {"plugin:process|exit", 1},       {"plugin:fs|write_file", 1},
        {"plugin:fs|scope-app-index", 1}, {"plugin:fs|scope-app-recursive", 1},
        {"plugin:app|shell_version", 1},  {"plugin:window|internal_toggle_maximize", 1}};
    for (const auto& [key, count] : rows) EXPECT_EQ(grants_of(key), count) << key;
    for (const auto& grant : access().allowed.at("plugin:dialog|message")) {
        EXPECT_EQ(grant.window_patterns, std::vector<std::string>{"main"});
        EXPECT_TRUE(grant.webview_patterns.empty());
        EXPECT_TRUE(grant.local_origin);
        // No grant has a scope of its own, in line with the empty command_scopes above; file
        // limits sit on the group.
        EXPECT_FALSE(grant.scope_id.has_value());
    }
}

TEST(MainWindowAccess, FileGroupScopeAdmitsEverything) {
    // ASSERT, because at() below would throw if the group were missing.
    ASSERT_EQ(access().group_scopes.size(), 1u);
    const auto& fs = access().group_scopes.at("fs");
    EXPECT_EQ(fs.allowed, (ScopeEntries{{{"path", "**"}}, {{"path", "**/*"}}}));
    EXPECT_TRUE(fs.denied.empty());
}

TEST(MainWindowAccess, ChecksFromTheMainWindow) {
    // A default Caller stands for the main window with local content. Refused rows have no grant,
    // and a bare "plugin:" is refused as well; the last three have no prefix and pass.
    const std::pair<const char*, bool> rows[] = {
        {"plugin:fs|read_text_file", true},
        {"plugin:fs|remove", true},
        {"plugin:fs|write_text_file", true},
        {"plugin:fs|rename", false},
        {"plugin:fs|stat", false},
        {"plugin:fs|copy_file", false},
        {"plugin:fs|watch", false},
        {"plugin:clipboard-manager|write_text", true},
        {"plugin:clipboard-manager|read_image", false},
        {"plugin:window|internal_toggle_maximize", true},
        {"plugin:window|set_title", false},
        {"plugin:window|close", false},
        {"plugin:window|start_dragging", false},
        {"plugin:app|default_window_icon", false},
        {"plugin:app|version", true},
        {"plugin:updater|download_and_install", true},
        {"plugin:event|listen", true},
        {"plugin:shell|open", false},
        {"plugin:", false},
        {"pty_start", true},
        {"ide_update_state", true},
        {"support_send", true},
    };
    for (const auto& [key, allowed] : rows) EXPECT_EQ(access().allows(key, Caller{}), allowed) << key;
}

TEST(MainWindowAccess, OtherWindowsAndRemotePagesAreRefused) {
    // Each caller breaks one condition. "mainx" shows that the pattern "main" is not a prefix
    // match and that a fitting webview label does not make up for the window; the third has the
    // right labels but a remote origin.
    const Caller callers[] = {
        {.window_label = "settings", .webview_label = "settings", .local_origin = true, .remote_origin = ""},
        {.window_label = "mainx", .webview_label = "main", .local_origin = true, .remote_origin = ""},
        {.window_label = "main",
         .webview_label = "main",
         .local_origin = false,
         .remote_origin = "https://evil.example"},
    };
    for (const auto& caller : callers) {
        EXPECT_FALSE(access().allows("plugin:app|version", caller)) << caller.window_label;
        EXPECT_FALSE(access().allows("plugin:fs|read_text_file", caller)) << caller.window_label;
        // Application commands are not checked in this table, so even these callers get through.
        EXPECT_TRUE(access().allows("pty_start", caller));
    }
}

TEST(ResolveCapability, DeniedBeatsAllowedAndScopesGoToCommandScopes) {
    Capability cap;
    // Matches both the default caller's "main" and the "main2" used below.
    cap.windows = {"ma*"};
    // The same command is allowed and denied. Of the two read permissions, one brings its scope
    // inline and the other takes it from the catalogue.
    cap.permissions = {{"fs:allow-remove", {}, {}},
                       {"fs:deny-remove", {}, {}},
                       {"fs:allow-read-file", {{{"path", "$HOME/**"}}}, {}},
                       {"fs:allow-temp-read", {}, {}}};
    auto resolved = resolve_capability(cap, permission_catalogue());
    ASSERT_TRUE(resolved);
    EXPECT_FALSE(resolved->allows("plugin:fs|remove", Caller{}));
    EXPECT_TRUE(resolved->allows(
        "plugin:fs|read_file",
        Caller{.window_label = "main2", .webview_label = "", .local_origin = true, .remote_origin = ""}));
    // Only the two read permissions carry a scope. Ids count from 0 in the order of the list, so
    // the $HOME entry gets 0 and the $TEMP pair gets 1, and each read_file grant points to its
    // own.
    ASSERT_EQ(resolved->command_scopes.size(), 2u);
    EXPECT_EQ(resolved->allowed.at("plugin:fs|read_file")[0].scope_id, 0u);
    EXPECT_EQ(resolved->command_scopes.at(1).allowed, (ScopeEntries{{{"path", "$TEMP"}}, {{"path", "$TEMP/*"}}}));
    EXPECT_EQ(resolved->allowed.at("plugin:fs|read_file")[1].scope_id, 1u);
    EXPECT_TRUE(resolved->group_scopes.empty());

    // One unknown name makes the whole resolution fail; it is not skipped.
    cap.permissions.push_back({"fs:allow-nothing-here", {}, {}});
    EXPECT_FALSE(resolve_capability(cap, permission_catalogue()).has_value());
}

TEST(GlobMatch, Labels) {
    // A star may match nothing, while a question mark needs exactly one character. "*a*a" on
    // "banana" needs backtracking: if the second star takes only "n", "na" is left over, so it has
    // to stretch to "nan".
    const std::tuple<const char*, const char*, bool> rows[] = {
        {"main", "main", true}, {"main", "main2", false}, {"m*n", "main", true},    {"*", "", true},
        {"m?in", "main", true}, {"m?in", "min", false},   {"*a*a", "banana", true}, {"", "x", false}};
    for (const auto& [pattern, text, expected] : rows)
        EXPECT_EQ(glob_match(pattern, text), expected) << pattern << " " << text;
}
