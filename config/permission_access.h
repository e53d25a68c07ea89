#pragma once
// The main window's capability and its resolved access: which "plugin:" keys
// the page may call, and the file scope the file plug-in enforces.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/permission_catalogue.h"

namespace oradel::config {

struct PermissionReference {
    std::string reference;  // "group:identifier"; "group:default" for a default set
    ScopeEntries scope_allowed;
    ScopeEntries scope_denied;
};

struct Capability {
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    bool local_origin = true;                 // the application's own page
    std::vector<std::string> remote_origins;  // address patterns; none for the main window
    std::vector<PermissionReference> permissions;
};

struct ScopeRules {
    ScopeEntries allowed;
    ScopeEntries denied;
};

struct AccessGrant {
    std::vector<std::string> window_patterns;
    std::vector<std::string> webview_patterns;
    bool local_origin = true;
    std::vector<std::string> remote_origins;
    std::optional<std::uint64_t> scope_id;
};

// Who is calling: the window and webview labels and the calling page's origin.
struct Caller {
    std::string_view window_label = "main";
    std::string_view webview_label = "main";
    bool local_origin = true;
    std::string_view remote_origin;  // the page's address when not local
};

struct ResolvedAccess {
    std::map<std::string, std::vector<AccessGrant>> allowed;
    std::map<std::string, std::vector<AccessGrant>> denied;
    std::map<std::uint64_t, ScopeRules> command_scopes;
    std::map<std::string, ScopeRules> group_scopes;
    bool app_commands_checked = false;

    // The check of a "plugin:" key; keys of the application's own commands are
    // not this policy's business and always pass.
    bool allows(std::string_view key, const Caller& caller) const;
};

// Glob over labels and addresses: "*" any run of characters, "?" one.
bool glob_match(std::string_view pattern, std::string_view text);

// "plugin:" + group key less a leading "core:" + "|" + command.
std::string command_key(std::string_view group_key, std::string_view command);

Capability main_window_capability();
// Expands the capability through the catalogue; nothing when a reference names no entry.
std::optional<ResolvedAccess> resolve_capability(const Capability& capability, const PermissionCatalogue& catalogue);
// The main window's resolved access, expanded once from the built-in catalogue.
const ResolvedAccess& main_window_access();

}  // namespace oradel::config
