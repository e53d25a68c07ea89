/*
 * Builds tables of named permissions and permission sets, grouped under keys such as "fs" or
 * "core:window", and resolves textual references against them. Small helpers generate the regular
 * allow/deny entries from lists of command names, while the dialog and fs groups have builders of
 * their own because their entries do not map one to one onto commands. The finished map is handed
 * to a PermissionCatalogue, which has no method that changes it afterwards. Lookups return
 * pointers into that map, and expand walks sets recursively until it reaches single permissions.
 * Nothing checks set members while the tables are built, so a misspelt one shows up only when a
 * reference to its set fails to expand.
 */
#include "config/permission_catalogue.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace oradel::config {

namespace {

using Names = std::vector<std::string>;

// Commands are spelt with underscores and permission identifiers with hyphens: "read_text_file"
// becomes "read-text-file". The name is taken by value, so the caller's command keeps the
// underscored spelling it needs in the allowed and denied lists.
std::string hyphenated(std::string name) {
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

// Leaving out scope leaves scope_allowed unset, which is distinct from a scope with an empty list.
// scope_denied is not set for any entry made here.
void add_permission(PermissionGroup& group, std::string id, Names allowed = {}, Names denied = {},
                    std::optional<ScopeEntries> scope = std::nullopt) {
    Permission permission;
    // Copied, not moved, because the same string becomes the map key at the end.
    permission.identifier = id;
    permission.commands_allowed = std::move(allowed);
    permission.commands_denied = std::move(denied);
    permission.scope_allowed = std::move(scope);
    // emplace keeps an existing entry, so a second permission with the same identifier in a group
    // would be dropped without notice. Identifiers must therefore be unique within the group.
    group.permissions.emplace(std::move(id), std::move(permission));
}

// The two halves need not mirror each other: the allow side may list several commands, the deny
// side names exactly one. For write_file, allow-write-file grants write_file, open and write,
// while deny-write-file denies write_file alone.
void add_pair(PermissionGroup& group, const std::string& suffix, Names allowed, const std::string& denied) {
    add_permission(group, "allow-" + suffix, std::move(allowed));
    add_permission(group, "deny-" + suffix, {}, {denied});
}

// The allow/deny family: one pair per command unless the group says otherwise.
PermissionGroup family_group(Names commands, Names default_members) {
    // For the command "emit_to" this yields allow-emit-to, allowing {"emit_to"}, and deny-emit-to,
    // denying {"emit_to"}. The default members must use these generated hyphenated identifiers;
    // one that matches no entry makes the group's whole default set fail to expand.
    PermissionGroup group;
    group.default_set = PermissionSet{"default", std::move(default_members)};
    for (const auto& command : commands) add_pair(group, hyphenated(command), {command}, command);
    // Moved only after the loop has read the names. The list is stored as given, with no sorting,
    // so callers have to write it in ascending order to keep the promise made for
    // PermissionGroup::commands.
    group.commands = std::move(commands);
    return group;
}

// ask, confirm and message are three identifiers over the one command "message", so allow-ask
// grants the same command as allow-message, and deny-ask denies it for all three. That is why the
// command list has three names but there are five allow/deny pairs, and why family_group does not
// fit.
PermissionGroup dialog_group() {
    PermissionGroup group;
    group.default_set = PermissionSet{"default", {"allow-message", "allow-save", "allow-open"}};
    group.commands = {"message", "open", "save"};
    for (const char* kind : {"ask", "confirm", "message"}) add_pair(group, kind, {"message"}, "message");
    add_pair(group, "open", {"open"}, "open");
    add_pair(group, "save", {"save"}, "save");
    return group;
}

// One base directory of the file scopes. The name goes into identifiers such as "scope-home"; the
// variables start the path patterns and stay unexpanded text such as "$HOME" in this code.
struct ScopeBase {
    std::string name;
    std::vector<std::string> variables;  // "app" stands for five bases
};

// The names drive all the per-directory entries of the fs group: adding one here creates three
// scope permissions and six sets for it.
std::vector<ScopeBase> scope_bases() {
    const char* names[] = {"app",     "appcache", "appconfig", "appdata", "applocaldata", "applog",   "audio",
                           "cache",   "config",   "data",      "desktop", "document",     "download", "exe",
                           "font",    "home",     "localdata", "log",     "picture",      "public",   "resource",
                           "runtime", "temp",     "template",  "video"};
    std::vector<ScopeBase> bases;
    for (std::string name : names) {
        ScopeBase base{name, {}};
        // "app" is a collective name with no "$APP" variable. Its five directories also appear as
        // bases of their own, so a new application directory has to be added both here and in the
        // names above to be covered by the "app" scopes too.
        if (name == "app") {
            base.variables = {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"};
        } else {
            std::string upper = name;
            // The lambda takes unsigned char because std::toupper is undefined for negative
            // values, which a plain char can hold. "appcache" becomes "APPCACHE", then
            // "$APPCACHE".
            std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
            base.variables = {"$" + upper};
        }
        bases.push_back(std::move(base));
    }
    return bases;
}

ScopeEntries scope_of(const ScopeBase& base, const char* suffix) {
    ScopeEntries entries;
    for (const auto& var : base.variables) {
        // The double braces matter: nlohmann::json reads a list of string-keyed pairs as an
        // object, giving {"path": "$HOME"}. Single braces would make an array of two strings.
        entries.push_back({{"path", var}});
        // An empty suffix is skipped, as it would only repeat the entry just added.
        if (*suffix) entries.push_back({{"path", var + suffix}});
    }
    return entries;
}

// Fills the group in layers: an allow/deny pair per command, bundles of commands, scopes per base
// directory, and sets that join a bundle to a scope. The layers refer to each other only by
// identifier, so renaming one means changing every list that mentions it.
PermissionGroup fs_group() {
    Names commands = {"copy_file",
                      "create",
                      "exists",
                      "fstat",
                      "ftruncate",
                      "lstat",
                      "mkdir",
                      "open",
                      "read",
                      "read_dir",
                      "read_file",
                      "read_text_file",
                      "read_text_file_lines",
                      "read_text_file_lines_next",
                      "remove",
                      "rename",
                      "seek",
                      "size",
                      "start_accessing_security_scoped_resource",
                      "stat",
                      "stop_accessing_security_scoped_resource",
                      "truncate",
                      "unwatch",
                      "watch",
                      "write",
                      "write_file",
                      "write_text_file"};
    PermissionGroup group;
    // The members are of two kinds, which expansion tells apart by lookup: the first two are
    // permissions from the bundles below, while "deny-default" is itself a set, added at the end
    // of this function.
    group.default_set =
        PermissionSet{"default", {"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"}};
    for (const auto& command : commands) {
        Names allowed = {command};
        // Allowing line reading also allows the command that fetches the next lines, which still
        // has an allow/deny pair of its own. The deny half of this pair names only
        // read_text_file_lines.
        if (command == "read_text_file_lines") allowed = {"read_text_file_lines", "read_text_file_lines_next"};
        // allow-write-file brings open and write along, so whoever is given it can call those two
        // commands directly as well.
        if (command == "write_file") allowed = {"write_file", "open", "write"};
        add_pair(group, hyphenated(command), std::move(allowed), command);
    }
    // Has to follow the loop, which reads the names in place.
    group.commands = std::move(commands);

    // Each bundle becomes a single permission, not a set: its list goes straight into
    // commands_allowed, and expanding "read-all" returns one entry rather than fourteen. Bundles
    // have no deny counterpart.
    const std::pair<const char*, Names> bundles[] = {
        {"read-all",
         {"read_dir", "read_file", "read", "open", "read_text_file", "read_text_file_lines",
          "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists", "watch", "unwatch"}},
        {"read-files",
         {"read_file", "read", "open", "read_text_file", "read_text_file_lines", "read_text_file_lines_next", "seek",
          "stat", "lstat", "fstat", "exists"}},
        {"read-dirs", {"read_dir", "stat", "lstat", "fstat", "exists"}},
        {"read-meta", {"read_dir", "stat", "lstat", "fstat", "exists", "size"}},
        {"write-all",
         {"mkdir", "create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file",
          "write_text_file"}},
        {"write-files",
         {"create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file",
          "write_text_file"}},
        {"create-app-specific-dirs", {"mkdir", "scope-app-index"}},
        {"read-app-specific-dirs-recursive",
         {"read_dir", "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next", "exists",
          "scope-app-recursive"}},
    };
    for (const auto& [id, allowed] : bundles) add_permission(group, id, allowed);
    // The two deny-webview-data names are members of deny-default, which is in turn part of the
    // default set. Without entries for them, expanding "fs:default" would fail as a whole.
    for (const char* id : {"scope", "deny-webview-data-linux", "deny-webview-data-windows"}) add_permission(group, id);

    // For "home" this adds scope-home, scope-home-index and scope-home-recursive, then the sets
    // from allow-home-read to allow-home-meta-recursive.
    for (const auto& base : scope_bases()) {
        const std::string scope = "scope-" + base.name;
        add_permission(group, scope, {}, {}, scope_of(base, "/*"));
        add_permission(group, scope + "-index", {}, {}, scope_of(base, ""));
        add_permission(group, scope + "-recursive", {}, {}, scope_of(base, "/**"));

        const std::string prefix = "allow-" + base.name;
        // Each set joins one command bundle to one scope, so allow-home-read expands to read-all
        // and scope-home. The plain meta set uses the index scope, narrower than the one used for
        // plain read and write. These identifiers must not match a permission of the group, since
        // expansion looks at permissions first and the set would become unreachable.
        const std::pair<std::string, Names> sets[] = {
            {prefix + "-read", {"read-all", scope}},
            {prefix + "-read-recursive", {"read-all", scope + "-recursive"}},
            {prefix + "-write", {"write-all", scope}},
            {prefix + "-write-recursive", {"write-all", scope + "-recursive"}},
            {prefix + "-meta", {"read-meta", scope + "-index"}},
            {prefix + "-meta-recursive", {"read-meta", scope + "-recursive"}},
        };
        for (const auto& [id, members] : sets) group.sets.emplace(id, PermissionSet{id, members});
    }
    group.sets.emplace("deny-default",
                       PermissionSet{"deny-default", {"deny-webview-data-linux", "deny-webview-data-windows"}});
    return group;
}

// The keys are what a reference carries before its last colon, so "core:window" is a complete key
// and not a child of "core"; the map has no nesting.
std::map<std::string, PermissionGroup> all_groups() {
    std::map<std::string, PermissionGroup> groups;
    // The default set is empty on purpose of the data: "clipboard-manager:default" expands
    // successfully to no permissions, and each clipboard command has to be referenced by its own
    // allow identifier.
    groups.emplace("clipboard-manager",
                   family_group({"clear", "read_image", "read_text", "write_html", "write_image", "write_text"}, {}));

    // This group has no permissions of its own. Its default set only points at the default sets of
    // other groups, so each member must be qualified and its group must be added below, or
    // "core:default" fails to expand.
    PermissionGroup core;
    core.default_set = PermissionSet{
        "default",
        {"core:path:default", "core:event:default", "core:window:default", "core:webview:default", "core:app:default",
         "core:image:default", "core:resources:default", "core:menu:default", "core:tray:default"}};
    groups.emplace("core", std::move(core));

    // The default leaves out seven commands, among them app_hide, set_app_theme and
    // remove_data_store; they need references such as "core:app:allow-app-hide".
    groups.emplace(
        "core:app",
        family_group({"app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers",
                      "identifier", "name", "register_listener", "remove_data_store", "remove_listener",
                      "set_app_theme", "set_dock_visibility", "shell_version", "supports_multiple_windows", "version"},
                     {"allow-version", "allow-name", "allow-shell-version", "allow-identifier", "allow-bundle-type",
                      "allow-register-listener", "allow-remove-listener", "allow-supports-multiple-windows"}));
    groups.emplace("core:event", family_group({"emit", "emit_to", "listen", "unlisten"},
                                              {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}));
    groups.emplace("core:image",
                   family_group({"from_bytes", "from_path", "new", "rgba", "size"},
                                {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}));
    // The default covers every command of this group, but the two lists are independent: a command
    // added only to the first gets its allow/deny pair without joining the default.
    groups.emplace("core:menu", family_group({"append",
                                              "create_default",
                                              "get",
                                              "insert",
                                              "is_checked",
                                              "is_enabled",
                                              "items",
                                              "new",
                                              "popup",
                                              "prepend",
                                              "remove",
                                              "remove_at",
                                              "set_accelerator",
                                              "set_as_app_menu",
                                              "set_as_help_menu_for_nsapp",
                                              "set_as_window_menu",
                                              "set_as_windows_menu_for_nsapp",
                                              "set_checked",
                                              "set_enabled",
                                              "set_icon",
                                              "set_text",
                                              "text"},
                                             {"allow-new",
                                              "allow-append",
                                              "allow-prepend",
                                              "allow-insert",
                                              "allow-remove",
                                              "allow-remove-at",
                                              "allow-items",
                                              "allow-get",
                                              "allow-popup",
                                              "allow-create-default",
                                              "allow-set-as-app-menu",
                                              "allow-set-as-window-menu",
                                              "allow-text",
                                              "allow-set-text",
                                              "allow-is-enabled",
                                              "allow-set-enabled",
                                              "allow-set-accelerator",
                                              "allow-set-as-windows-menu-for-nsapp",
                                              "allow-set-as-help-menu-for-nsapp",
                                              "allow-is-checked",
                                              "allow-set-checked",
                                              "allow-set-icon"}));
    groups.emplace("core:path",
                   family_group({"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                                 "resolve_directory"},
                                {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
                                 "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"}));
    groups.emplace("core:resources", family_group({"close"}, {"allow-close"}));
    groups.emplace(
        "core:tray",
        family_group(
            {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
             "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"},
            {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu",
             "allow-set-tooltip", "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path",
             "allow-set-icon-as-template", "allow-set-icon-with-as-template", "allow-set-show-menu-on-left-click"}));
    // By default only the webview list, position, size and the devtools toggle are allowed.
    // Creating, closing, moving or resizing webviews has to be granted by name.
    groups.emplace("core:webview",
                   family_group({"clear_all_browsing_data", "create_webview", "create_webview_window",
                                 "get_all_webviews", "internal_toggle_devtools", "print", "reparent",
                                 "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
                                 "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close",
                                 "webview_hide", "webview_position", "webview_show", "webview_size"},
                                {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
                                 "allow-internal-toggle-devtools"}));
    // The default consists of queries plus internal_toggle_maximize. Other commands that change
    // the window, such as set_title or close, need their own reference, for example
    // "core:window:allow-set-title".
    groups.emplace("core:window", family_group({"activity_name",
                                                "available_monitors",
                                                "center",
                                                "close",
                                                "create",
                                                "current_monitor",
                                                "cursor_position",
                                                "destroy",
                                                "get_all_windows",
                                                "hide",
                                                "inner_position",
                                                "inner_size",
                                                "internal_toggle_maximize",
                                                "is_always_on_top",
                                                "is_closable",
                                                "is_decorated",
                                                "is_enabled",
                                                "is_focused",
                                                "is_fullscreen",
                                                "is_maximizable",
                                                "is_maximized",
                                                "is_minimizable",
                                                "is_minimized",
                                                "is_resizable",
                                                "is_visible",
                                                "maximize",
                                                "minimize",
                                                "monitor_from_point",
                                                "outer_position",
                                                "outer_size",
                                                "primary_monitor",
                                                "request_user_attention",
                                                "scale_factor",
                                                "scene_identifier",
                                                "set_always_on_bottom",
                                                "set_always_on_top",
                                                "set_background_color",
                                                "set_badge_count",
                                                "set_badge_label",
                                                "set_closable",
                                                "set_content_protected",
                                                "set_cursor_grab",
                                                "set_cursor_icon",
                                                "set_cursor_position",
                                                "set_cursor_visible",
                                                "set_decorations",
                                                "set_effects",
                                                "set_enabled",
                                                "set_focus",
                                                "set_focusable",
                                                "set_fullscreen",
                                                "set_icon",
                                                "set_ignore_cursor_events",
                                                "set_max_size",
                                                "set_maximizable",
                                                "set_min_size",
                                                "set_minimizable",
                                                "set_overlay_icon",
                                                "set_position",
                                                "set_progress_bar",
                                                "set_resizable",
                                                "set_shadow",
                                                "set_simple_fullscreen",
                                                "set_size",
                                                "set_size_constraints",
                                                "set_skip_taskbar",
                                                "set_theme",
                                                "set_title",
                                                "set_title_bar_style",
                                                "set_visible_on_all_workspaces",
                                                "show",
                                                "start_dragging",
                                                "start_resize_dragging",
                                                "theme",
                                                "title",
                                                "toggle_maximize",
                                                "unmaximize",
                                                "unminimize"},
                                               {"allow-get-all-windows",    "allow-scale-factor",
                                                "allow-inner-position",     "allow-outer-position",
                                                "allow-inner-size",         "allow-outer-size",
                                                "allow-is-fullscreen",      "allow-is-minimized",
                                                "allow-is-maximized",       "allow-is-focused",
                                                "allow-is-decorated",       "allow-is-resizable",
                                                "allow-is-maximizable",     "allow-is-minimizable",
                                                "allow-is-closable",        "allow-is-visible",
                                                "allow-is-enabled",         "allow-title",
                                                "allow-current-monitor",    "allow-primary-monitor",
                                                "allow-monitor-from-point", "allow-available-monitors",
                                                "allow-cursor-position",    "allow-theme",
                                                "allow-is-always-on-top",   "allow-activity-name",
                                                "allow-scene-identifier",   "allow-internal-toggle-maximize"}));
    groups.emplace("dialog", dialog_group());
    groups.emplace("fs", fs_group());
    groups.emplace("process", family_group({"exit", "restart"}, {"allow-exit", "allow-restart"}));
    groups.emplace("updater",
                   family_group({"check", "download", "download_and_install", "install"},
                                {"allow-check", "allow-download", "allow-install", "allow-download-and-install"}));
    return groups;
}

// Sets nest only a few levels; the bound guards against a cycle in edited data.
constexpr int kMaxDepth = 16;

}  // namespace

// Matches the whole key exactly and returns null for an unknown one. The copy to std::string is
// needed because the map's default comparison cannot search by string_view. The pointer stays
// valid as long as this catalogue lives.
const PermissionGroup* PermissionCatalogue::group(std::string_view key) const {
    auto it = groups_.find(std::string(key));
    return it == groups_.end() ? nullptr : &it->second;
}

// Expects a bare identifier: a qualified "group:identifier" is not split here and finds nothing.
// Null means that either the group or the permission is unknown.
const Permission* PermissionCatalogue::permission(std::string_view group_key, std::string_view identifier) const {
    const auto* g = group(group_key);
    if (!g) return nullptr;
    auto it = g->permissions.find(std::string(identifier));
    return it == g->permissions.end() ? nullptr : &it->second;
}

const PermissionSet* PermissionCatalogue::set(std::string_view group_key, std::string_view identifier) const {
    const auto* g = group(group_key);
    if (!g) return nullptr;
    // The default set is stored outside the sets map, so it is found for every known group, even
    // where its member list is empty.
    if (identifier == "default") return &g->default_set;
    auto it = g->sets.find(std::string(identifier));
    return it == g->sets.end() ? nullptr : &it->second;
}

// Appends the permissions behind one reference to out, depth first and in member order. A
// permission reached by two routes is appended twice. On failure out may already hold earlier
// members, so the caller must discard it.
bool PermissionCatalogue::expand_into(std::string_view context_group, std::string_view reference,
                                      std::vector<ReachedPermission>& out, int depth) const {
    // The first call has depth 0, so levels 0 to 16 are accepted and 17 fails. A set that contains
    // itself thus ends in failure instead of endless recursion. "core:default" reaches its
    // permissions at depth 2.
    if (depth > kMaxDepth) return false;
    std::string_view group_key = context_group;
    std::string_view identifier = reference;
    // Splits at the last colon because group keys may contain colons: "core:window:allow-close"
    // gives group "core:window" and identifier "allow-close". Without a colon the context group
    // applies.
    if (auto colon = reference.rfind(':'); colon != std::string_view::npos) {
        group_key = reference.substr(0, colon);
        identifier = reference.substr(colon + 1);
    }
    auto g = groups_.find(std::string(group_key));
    if (g == groups_.end()) return false;
    // "default" is reserved for the default set, so the permission lookup is bypassed for it.
    if (identifier != "default") {
        if (auto p = g->second.permissions.find(std::string(identifier)); p != g->second.permissions.end()) {
            // Both pointers refer to the map node, whose key and value keep their address. The key
            // is taken from the map rather than from group_key, which is only a view of the
            // caller's text.
            out.push_back({&g->first, &p->second});
            return true;
        }
    }
    const auto* s = set(group_key, identifier);
    if (!s) return false;
    // Members are resolved against the group the set belongs to, not the one the reference came
    // from: reached from "core", the member "allow-join" of "core:path:default" is looked up in
    // "core:path". One unknown member fails the whole expansion.
    for (const auto& member : s->members)
        if (!expand_into(g->first, member, out, depth + 1)) return false;
    return true;
}

// An empty vector and nullopt mean different things: the first is a valid reference to an empty
// set, the second an unknown name or nesting that is too deep. The results point into this
// catalogue and must not outlive it.
std::optional<std::vector<ReachedPermission>> PermissionCatalogue::expand(std::string_view context_group,
                                                                          std::string_view reference) const {
    std::vector<ReachedPermission> out;
    if (!expand_into(context_group, reference, out, 0)) return std::nullopt;
    return out;
}

// Each call returns an independent catalogue; pointers obtained from it die with it, unlike those
// from the shared one below.
PermissionCatalogue build_permission_catalogue() { return PermissionCatalogue(all_groups()); }

const PermissionCatalogue& permission_catalogue() {
    // A function-local static is initialised once, on the first call, even when several threads
    // arrive together. Pointers into it stay valid until the program's statics are destroyed.
    static const PermissionCatalogue catalogue = build_permission_catalogue();
    return catalogue;
}

}  // namespace oradel::config
