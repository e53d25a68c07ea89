// The bridge's check of "plugin:" keys against the main window's resolved access.
// The bridge itself only admits calls from the main window's own page.

#include "config/permission_access.h"
#include "host/plugins/plugins.h"

namespace oradel::host {

namespace {

class MainWindowAccessPolicy final : public AccessPolicy {
public:
    explicit MainWindowAccessPolicy(const config::ResolvedAccess& access) : access_(access) {}
    bool allows(std::string_view command_key) const override { return access_.allows(command_key, config::Caller{}); }

private:
    const config::ResolvedAccess& access_;
};

}  // namespace

std::unique_ptr<AccessPolicy> main_window_access_policy() {
    return std::make_unique<MainWindowAccessPolicy>(config::main_window_access());
}

}  // namespace oradel::host
