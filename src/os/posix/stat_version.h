#pragma once
// The version token of a file from its stat record.

#include <sys/stat.h>

#include <string>

namespace oradel::os {

inline std::string version_token(const struct stat& st) {
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace oradel::os
