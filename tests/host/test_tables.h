#pragma once
// Asset tables built at test time from in-memory files, through the same
// perfect-hash construction and compression as the build-time generator.

#include <map>
#include <memory>
#include <string>

#include "host/asset_table.h"

namespace oradel::host::testing {

struct OwnedTable;

// Keeps the compressed bytes and the table alive together.
std::shared_ptr<const AssetTable> make_table(const std::map<std::string, std::string>& files);

}  // namespace oradel::host::testing
