#pragma once
// Every permission the window shell's core and its plug-ins define: constant
// data, built once and only read afterwards.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace oradel::config {

// {"path": pattern} objects for the file plug-in.
using ScopeEntries = std::vector<nlohmann::json>;

struct Permission {
    std::string identifier;
    std::vector<std::string> commands_allowed;
    std::vector<std::string> commands_denied;
    std::optional<ScopeEntries> scope_allowed;
    std::optional<ScopeEntries> scope_denied;
};

struct PermissionSet {
    std::string identifier;
    // Identifiers of the set's own group, or "group:identifier".
    std::vector<std::string> members;
};

struct PermissionGroup {
    PermissionSet default_set;
    std::map<std::string, Permission> permissions;
    std::map<std::string, PermissionSet> sets;
    // The command names the group's allow/deny family rests on, ascending.
    std::vector<std::string> commands;
};

// One permission reached by expanding a reference, with the group it lives in.
struct ReachedPermission {
    const std::string* group_key;
    const Permission* permission;
};

class PermissionCatalogue {
public:
    explicit PermissionCatalogue(std::map<std::string, PermissionGroup> groups) : groups_(std::move(groups)) {}

    const std::map<std::string, PermissionGroup>& groups() const { return groups_; }
    const PermissionGroup* group(std::string_view key) const;
    const Permission* permission(std::string_view group_key, std::string_view identifier) const;
    const PermissionSet* set(std::string_view group_key, std::string_view identifier) const;

    // Expands a reference seen from context_group: a plain identifier names an
    // entry of that group, a qualified one "group:identifier" (the identifier
    // after the last colon) an entry of another; "default" is the default set.
    // Returns nothing when the reference names no entry.
    std::optional<std::vector<ReachedPermission>> expand(std::string_view context_group,
                                                         std::string_view reference) const;

private:
    bool expand_into(std::string_view context_group, std::string_view reference, std::vector<ReachedPermission>& out,
                     int depth) const;

    std::map<std::string, PermissionGroup> groups_;
};

// The built-in catalogue, built on first use.
const PermissionCatalogue& permission_catalogue();

// Exposed for tests: builds a fresh catalogue.
PermissionCatalogue build_permission_catalogue();

}  // namespace oradel::config
