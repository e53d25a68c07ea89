/*
 * Pins the content of the permission catalogue: the sizes of its groups, the commands and path
 * scopes of chosen permissions, and the permissions that a reference expands to. The tests read
 * one catalogue through cat(), and two helpers flatten an expansion into command names or
 * identifiers so that its order can be compared as well. The expected counts and lists are
 * literals, so a change to the catalogue's data has to be matched here.
 */
#include "config/permission_catalogue.h"

#include <set>

#include <gtest/gtest.h>

using namespace oradel::config;

namespace {

const PermissionCatalogue& cat() { return permission_catalogue(); }

// Joins the allowed commands of each reached permission in expansion order and keeps repeats, so a
// comparison also checks the order of the permissions. A reference that does not resolve makes
// value() throw, which fails the calling test.
std::vector<std::string> allowed_commands(std::string_view group, std::string_view reference) {
    std::vector<std::string> out;
    // The list gets a local of its own because, before C++23, a range-for directly over the
    // value() of a temporary would walk a list already destroyed.
    auto expanded = cat().expand(group, reference).value();
    for (const auto& reached : expanded)
        out.insert(out.end(), reached.permission->commands_allowed.begin(), reached.permission->commands_allowed.end());
    return out;
}

std::vector<std::string> reached_ids(std::string_view group, std::string_view reference) {
    std::vector<std::string> out;
    auto expanded = cat().expand(group, reference).value();
    for (const auto& reached : expanded) out.push_back(reached.permission->identifier);
    return out;
}

}  // namespace

TEST(PermissionCatalogue, GroupCountsMatchTheTable) {
    struct Row {
        const char* key;
        std::size_t commands, permissions, sets;
    };
    // In the plain groups each command accounts for two permissions, as in core:app with 15
    // commands and 30 permissions. The dialog and fs groups hold more than that, since they also
    // have permissions that are not tied one to one to a command.
    const Row rows[] = {{"clipboard-manager", 6, 12, 0},
                        {"core", 0, 0, 0},
                        {"core:app", 15, 30, 0},
                        {"core:event", 4, 8, 0},
                        {"core:image", 5, 10, 0},
                        {"core:menu", 22, 44, 0},
                        {"core:path", 8, 16, 0},
                        {"core:resources", 1, 2, 0},
                        {"core:tray", 12, 24, 0},
                        {"core:webview", 18, 36, 0},
                        {"core:window", 78, 156, 0},
                        {"dialog", 3, 10, 0},
                        {"fs", 27, 140, 151},
                        {"process", 2, 4, 0},
                        {"updater", 4, 8, 0}};
    // Together with the lookup of 15 different keys below, this size shows that the catalogue has
    // no group beyond the table.
    ASSERT_EQ(cat().groups().size(), 15u);
    std::size_t commands = 0, permissions = 0, sets = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        const auto* g = cat().group(row.key);
        // An assertion rather than an expectation, because the next lines read through the
        // pointer.
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->commands.size(), row.commands);
        EXPECT_EQ(g->permissions.size(), row.permissions);
        EXPECT_EQ(g->sets.size(), row.sets);
        // The default set is a member of its own and is not counted in sets: core:app has a
        // default although its sets column is 0.
        EXPECT_EQ(g->default_set.identifier, "default");
        commands += g->commands.size();
        permissions += g->permissions.size();
        sets += g->sets.size();
    }
    // The sums run over the catalogue's own sizes, not over the rows, and tie the table to the
    // overall totals.
    EXPECT_EQ(commands, 205u);
    EXPECT_EQ(permissions, 500u);
    EXPECT_EQ(sets, 151u);
}

TEST(PermissionCatalogue, IdentifiersAreUniqueWithinAGroupAndReferencesResolve) {
    for (const auto& [key, group] : cat().groups()) {
        SCOPED_TRACE(key);
        // The word default has to stay free in both maps, so that a reference to it can only mean
        // the group's default set.
        EXPECT_FALSE(group.permissions.count("default"));
        EXPECT_FALSE(group.sets.count("default"));
        for (const auto& [id, permission] : group.permissions) {
            // Permissions and sets are named by the same kind of reference, so an identifier found
            // in both would be ambiguous.
            EXPECT_FALSE(group.sets.count(id)) << id;
            EXPECT_FALSE(permission.scope_denied.has_value()) << id;
            // Works in one direction only: a permission with a scope must belong to fs, but an fs
            // permission need not have a scope.
            if (permission.scope_allowed) { EXPECT_EQ(key, "fs"); }
        }
        // Expanding the default and every named set proves that the references inside them
        // resolve, since one that did not would leave the result without a value.
        EXPECT_TRUE(cat().expand(key, "default").has_value());
        for (const auto& [id, set] : group.sets) EXPECT_TRUE(cat().expand(key, id).has_value()) << id;
    }
}

TEST(PermissionCatalogue, AllowDenyFamily) {
    const auto* p = cat().permission("core:app", "allow-shell-version");
    ASSERT_NE(p, nullptr);
    // Identifiers are written with dashes and commands with underscores, so allow-shell-version
    // stands for shell_version.
    EXPECT_EQ(p->commands_allowed, std::vector<std::string>{"shell_version"});
    p = cat().permission("core:window", "deny-internal-toggle-maximize");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->commands_allowed.empty());
    EXPECT_EQ(p->commands_denied, std::vector<std::string>{"internal_toggle_maximize"});

    // Three identifiers lead to the single command message, so the command cannot be derived from
    // the identifier in this group.
    for (const char* id : {"allow-ask", "allow-confirm", "allow-message"})
        EXPECT_EQ(cat().permission("dialog", id)->commands_allowed, std::vector<std::string>{"message"}) << id;
    EXPECT_EQ(cat().permission("dialog", "deny-confirm")->commands_denied, std::vector<std::string>{"message"});

    // Allowing and denying are not mirror images here: allow-write-file brings open and write
    // along, while deny-write-file names write_file alone. The line reading permissions below
    // follow the same pattern with their _next command.
    EXPECT_EQ(cat().permission("fs", "allow-write-file")->commands_allowed,
              (std::vector<std::string>{"write_file", "open", "write"}));
    EXPECT_EQ(cat().permission("fs", "deny-write-file")->commands_denied, std::vector<std::string>{"write_file"});
    EXPECT_EQ(cat().permission("fs", "allow-read-text-file-lines")->commands_allowed,
              (std::vector<std::string>{"read_text_file_lines", "read_text_file_lines_next"}));
    EXPECT_EQ(cat().permission("fs", "deny-read-text-file-lines")->commands_denied,
              std::vector<std::string>{"read_text_file_lines"});
}

TEST(PermissionCatalogue, DefaultSets) {
    // An empty default still resolves. The result has a value that holds no permissions, unlike
    // the unknown references in the last test, which give no value at all.
    EXPECT_TRUE(cat().expand("clipboard-manager", "default")->empty());

    // The core group has no commands or permissions of its own, so all 92 entries are reached
    // through other groups, and group_key tells which one each came from.
    auto core = cat().expand("core", "default").value();
    EXPECT_EQ(core.size(), 92u);
    std::set<std::string> core_groups;
    for (const auto& reached : core) {
        EXPECT_EQ(reached.permission->commands_allowed.size(), 1u);
        EXPECT_TRUE(reached.permission->commands_denied.empty());
        EXPECT_TRUE(reached.permission->identifier.starts_with("allow-"));
        core_groups.insert(*reached.group_key);
    }
    // The order of expansion is part of the expectation: it starts with core:path and ends with
    // core:tray, which is not the alphabetical order of the table above.
    EXPECT_EQ(*core.front().group_key, "core:path");
    EXPECT_EQ(*core.back().group_key, "core:tray");
    // The set folds repeated keys, leaving the nine groups whose key starts with core: in the
    // table.
    EXPECT_EQ(core_groups.size(), 9u);

    EXPECT_EQ(reached_ids("fs", "default"),
              (std::vector<std::string>{"create-app-specific-dirs", "read-app-specific-dirs-recursive",
                                        "deny-webview-data-linux", "deny-webview-data-windows"}));
    EXPECT_EQ(allowed_commands("fs", "default"),
              (std::vector<std::string>{"mkdir", "scope-app-index", "read_dir", "read_file", "read_text_file",
                                        "read_text_file_lines", "read_text_file_lines_next", "exists",
                                        "scope-app-recursive"}));
    auto fs_default = cat().expand("fs", "default").value();
    for (const auto& reached : fs_default) {
        // Holds for all four permissions listed above, the two with a deny- prefix included, so
        // the prefix alone does not tell what a permission contains.
        EXPECT_TRUE(reached.permission->commands_denied.empty());
        EXPECT_FALSE(reached.permission->scope_allowed.has_value());
    }
    EXPECT_EQ(
        reached_ids("updater", "default"),
        (std::vector<std::string>{"allow-check", "allow-download", "allow-install", "allow-download-and-install"}));
}

TEST(PermissionCatalogue, FileScopesAndSets) {
    // Collects the path of each scope entry in order. A permission without a scope, or an entry
    // without a path, throws and so fails the test.
    auto paths = [](const Permission* p) {
        std::vector<std::string> out;
        for (const auto& entry : p->scope_allowed.value()) out.push_back(entry.at("path"));
        return out;
    };
    EXPECT_EQ(paths(cat().permission("fs", "scope-home-index")), std::vector<std::string>{"$HOME"});
    EXPECT_TRUE(cat().permission("fs", "scope-home-index")->commands_allowed.empty());
    EXPECT_EQ(paths(cat().permission("fs", "scope-applog-recursive")),
              (std::vector<std::string>{"$APPLOG", "$APPLOG/**"}));
    EXPECT_EQ(paths(cat().permission("fs", "scope-app")),
              (std::vector<std::string>{"$APPCONFIG", "$APPCONFIG/*", "$APPDATA", "$APPDATA/*", "$APPLOCALDATA",
                                        "$APPLOCALDATA/*", "$APPCACHE", "$APPCACHE/*", "$APPLOG", "$APPLOG/*"}));
    EXPECT_EQ(paths(cat().permission("fs", "scope-app-index")).size(), 5u);
    EXPECT_EQ(paths(cat().permission("fs", "scope-temp")), (std::vector<std::string>{"$TEMP", "$TEMP/*"}));

    // This permission exists but carries nothing: the scope is absent, which is not the same as a
    // scope with an empty list.
    const auto* scope = cat().permission("fs", "scope");
    EXPECT_TRUE(scope->commands_allowed.empty());
    EXPECT_FALSE(scope->scope_allowed.has_value());

    auto recursive = cat().expand("fs", "allow-app-read-recursive").value();
    // Stops here unless there are exactly two entries, because both are read by index. The set
    // joins a permission for commands, read-all, with one for paths, and its ten paths are again
    // five folders with two entries each.
    ASSERT_EQ(recursive.size(), 2u);
    EXPECT_EQ(recursive[0].permission->identifier, "read-all");
    EXPECT_EQ(recursive[0].permission->commands_allowed.size(), 14u);
    EXPECT_EQ(recursive[1].permission->scope_allowed->size(), 10u);

    auto deny_default = cat().expand("fs", "deny-default").value();
    for (const auto& reached : deny_default) {
        EXPECT_TRUE(reached.permission->commands_denied.empty());
        EXPECT_TRUE(reached.permission->commands_allowed.empty());
    }
}

TEST(PermissionCatalogue, ExpansionOfUnknownOrQualifiedReferences) {
    // Both kinds of miss give no value: an unknown identifier in a known group, and a qualified
    // reference whose group does not exist.
    EXPECT_FALSE(cat().expand("fs", "allow-teleport").has_value());
    EXPECT_FALSE(cat().expand("fs", "nowhere:default").has_value());
    // A qualified reference leaves the group passed first and looks in the one it names. Group
    // keys may contain a colon themselves, so core:event:default splits at the last one, into
    // core:event and default.
    EXPECT_EQ(reached_ids("fs", "core:event:default").size(), 4u);
    EXPECT_EQ(reached_ids("dialog", "process:allow-exit"), std::vector<std::string>{"allow-exit"});
}
