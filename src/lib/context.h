#pragma once
// The constant context the application is built from.

#include <memory>

#include "config/builtin_config.h"
#include "host/access_policy.h"

namespace oradel::host {
class AssetTable;
}

namespace oradel {

struct ApplicationContext {
    const config::BuiltInConfig* config;
    config::PackageInfo package;
    const host::AssetTable* assets;  // the embedded page, not copied
    std::unique_ptr<host::AccessPolicy> access;
};

// Throws std::runtime_error when one of the fixed conversions fails.
ApplicationContext build_context(const host::AssetTable& assets);

}  // namespace oradel
