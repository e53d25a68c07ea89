/*
 * Decides whether a caller may run a command, using tables worked out beforehand from a
 * capability. resolve_capability expands each permission reference through the catalogue, turns
 * the commands it reaches into keys, and files under each key the grants that name the windows,
 * webviews and origins. ResolvedAccess::allows looks up a key and compares the caller with those
 * grants. main_window_access resolves the built-in capability on first use and shares the result
 * from then on.
 */
#include "config/permission_access.h"

#include <cstdio>
#include <initializer_list>
#include <cstdlib>
#include <set>

namespace oradel::config {

namespace {

// An empty list matches nothing, so a grant without patterns of one kind gives no access through
// that kind.
bool any_match(const std::vector<std::string>& patterns, std::string_view text) {
    for (const auto& p : patterns)
        if (glob_match(p, text)) return true;
    return false;
}

// The origin must fit, and then either the window's or the webview's label is enough. For a local
// caller only the grant's local_origin flag counts; the remote patterns are not tried.
bool grant_matches(const AccessGrant& grant, const Caller& caller) {
    bool origin = caller.local_origin ? grant.local_origin : any_match(grant.remote_origins, caller.remote_origin);
    if (!origin) return false;
    return any_match(grant.window_patterns, caller.window_label) ||
           any_match(grant.webview_patterns, caller.webview_label);
}

bool any_grant_matches(const std::map<std::string, std::vector<AccessGrant>>& grants, std::string_view key,
                       const Caller& caller) {
    auto it = grants.find(std::string(key));
    if (it == grants.end()) return false;
    for (const auto& grant : it->second)
        if (grant_matches(grant, caller)) return true;
    return false;
}

void append(ScopeEntries& to, const ScopeEntries& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
    // Iterative matcher with one backtrack point: linear enough for labels.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p, ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // A star first stands for no characters at all; its place and the current text
            // position are kept in case that proves too short.
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            // On a mismatch the latest star takes one more character and matching resumes just
            // behind it. With "*ab" on "aab", the second "a" fails against "b", so the star takes
            // the first "a" and the rest then fits.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The text is used up here, so the match holds only if nothing but stars was left of the
    // pattern.
    return p == pattern.size();
}

std::string command_key(std::string_view group_key, std::string_view command) {
    // Core groups are keyed without their prefix: "core:window" and "close" become
    // "plugin:window|close", while "fs" keeps its name.
    if (group_key.starts_with("core:")) group_key.remove_prefix(5);
    std::string key = "plugin:";
    key.append(group_key).append("|").append(command);
    return key;
}

bool ResolvedAccess::allows(std::string_view key, const Caller& caller) const {
    // Keys without the "plugin:" prefix are let through for every caller unless
    // app_commands_checked is set.
    if (!key.starts_with("plugin:") && !app_commands_checked) return true;
    // A denial wins over any grant and holds for every caller, as the grants filed under the
    // denied key are not compared with the caller.
    if (denied.count(std::string(key))) return false;
    return any_grant_matches(allowed, key, caller);
}

Capability main_window_capability() {
    // Makes references without scope entries of their own, which is why "fs:scope" is added
    // separately below.
    auto refs = [](std::initializer_list<const char*> names) {
        std::vector<PermissionReference> out;
        for (const char* n : names) out.push_back({n, {}, {}});
        return out;
    };
    Capability cap;
    cap.windows = {"main"};
    cap.local_origin = true;
    for (auto group :
         {refs({"core:default"}), refs({"clipboard-manager:allow-read-text", "clipboard-manager:allow-write-text"}),
          refs({"dialog:default", "dialog:allow-ask", "dialog:allow-confirm", "dialog:allow-message",
                "dialog:allow-open", "dialog:allow-save"}),
          refs({"fs:default", "fs:allow-exists", "fs:allow-mkdir", "fs:allow-read-file", "fs:allow-read-text-file",
                "fs:allow-remove", "fs:allow-write-file", "fs:allow-write-text-file"}),
          refs({"process:default", "process:allow-restart"}), refs({"updater:default"})})
        cap.permissions.insert(cap.permissions.end(), group.begin(), group.end());
    cap.permissions.push_back({"fs:scope", {{{"path", "**"}}, {{"path", "**/*"}}}, {}});
    return cap;
}

// Fails as a whole: one reference without a colon, or one the catalogue cannot expand, gives no
// result at all, so no partly resolved policy is ever returned.
std::optional<ResolvedAccess> resolve_capability(const Capability& capability, const PermissionCatalogue& catalogue) {
    ResolvedAccess access;
    std::uint64_t next_scope_id = 0;
    for (const auto& ref : capability.permissions) {
        // The last colon splits the group from the permission, because a group's name may hold a
        // colon itself: "core:window:default" belongs to "core:window".
        auto colon = ref.reference.rfind(':');
        if (colon == std::string::npos) return std::nullopt;
        const std::string group_key = ref.reference.substr(0, colon);
        auto reached = catalogue.expand(group_key, ref.reference);
        if (!reached) return std::nullopt;

        std::vector<std::string> allowed_keys, denied_keys;
        // The sets drop repeated keys while the vectors keep the order of first appearance, so a
        // command reached twice through one reference gets a single grant from it.
        std::set<std::string> seen_allowed, seen_denied;
        // Starts with the reference's own entries; those of each permission it reaches are added
        // behind them.
        ScopeRules scope{ref.scope_allowed, ref.scope_denied};
        for (const auto& [group, permission] : *reached) {
            for (const auto& c : permission->commands_allowed)
                if (auto key = command_key(*group, c); seen_allowed.insert(key).second) allowed_keys.push_back(key);
            for (const auto& c : permission->commands_denied)
                if (auto key = command_key(*group, c); seen_denied.insert(key).second) denied_keys.push_back(key);
            if (permission->scope_allowed) append(scope.allowed, *permission->scope_allowed);
            if (permission->scope_denied) append(scope.denied, *permission->scope_denied);
        }

        // Without commands there is nothing to grant, so the scope goes to the whole group, joined
        // with what earlier references left there. With no scope either, the reference has no
        // effect.
        if (allowed_keys.empty() && denied_keys.empty()) {
            if (scope.allowed.empty() && scope.denied.empty()) continue;
            auto& rules = access.group_scopes[group_key];
            append(rules.allowed, scope.allowed);
            append(rules.denied, scope.denied);
            continue;
        }
        AccessGrant grant{capability.windows, capability.webviews, capability.local_origin, capability.remote_origins,
                          std::nullopt};
        if (!scope.allowed.empty() || !scope.denied.empty()) {
            // Numbers are given out only to grants that have a scope, counting from 0; the others
            // keep an empty scope_id. scope is moved away on the next line and must not be read
            // after it.
            grant.scope_id = next_scope_id;
            access.command_scopes.emplace(next_scope_id++, std::move(scope));
        }
        // Each key gets its own copy of the grant, and all the copies point to the same scope
        // through scope_id.
        for (const auto& key : allowed_keys) access.allowed[key].push_back(grant);
        for (const auto& key : denied_keys) access.denied[key].push_back(grant);
    }
    return access;
}

const ResolvedAccess& main_window_access() {
    // A local static is initialised once even if several threads arrive together, so later calls
    // only return the reference.
    static const ResolvedAccess access = [] {
        auto resolved = resolve_capability(main_window_capability(), permission_catalogue());
        if (!resolved) {
            // Only edited built-in data can get here; the program cannot run without its policy.
            std::fprintf(stderr, "the main window's capability names a missing permission\n");
            std::abort();
        }
        return std::move(*resolved);
    }();
    return access;
}

}  // namespace oradel::config
