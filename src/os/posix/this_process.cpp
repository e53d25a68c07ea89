/*
 * Thin wrappers over getpid and glibc's mallopt; the threshold applies to the whole process.
 */
#include "os/this_process.h"

#include <malloc.h>
#include <unistd.h>

namespace oradel::os {

std::uint64_t own_process_id() { return static_cast<std::uint64_t>(::getpid()); }

void map_blocks_apart_from(std::size_t bytes) { ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes)); }

}  // namespace oradel::os
