#pragma once
// Facts and settings of the running process.

#include <cstddef>
#include <cstdint>

namespace oradel::os {

std::uint64_t own_process_id();

// Blocks of at least bytes get mappings of their own, returned to the system
// when freed, instead of the allocator's moving threshold.
void map_blocks_apart_from(std::size_t bytes);

}  // namespace oradel::os
