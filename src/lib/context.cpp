/*
 * Gathers the built-in configuration, the parsed package version, the page assets and the window's
 * access policy into one value.
 */
#include "lib/context.h"

#include <stdexcept>

#include "host/plugins/plugins.h"

namespace oradel {

ApplicationContext build_context(const host::AssetTable& assets) {
    const auto& config = config::builtin_config();
    auto version = config::parse_semver(config.version);
    if (!version) throw std::runtime_error("the version is not a semantic version: " + std::string(config.version));
    // The asset table is kept by pointer and must outlive the returned context.
    return ApplicationContext{
        .config = &config,
        .package = {config.product_name, *version},
        .assets = &assets,
        .access = host::main_window_access_policy(),
    };
}

}  // namespace oradel
