/*
 * Looks folders up in the environment on every call and caches nothing; an unset, empty or
 * relative value counts as missing, so xdg_folder moves on to HOME and then to none.
 */
#include "os/user_folders.h"

#include <cstdlib>

namespace oradel::os {

std::optional<std::filesystem::path> absolute_env_path(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> xdg_folder(const char* variable, const char* home_relative) {
    if (auto dir = absolute_env_path(variable)) return dir;
    if (auto home = absolute_env_path("HOME")) return *home / home_relative;
    return std::nullopt;
}

}  // namespace oradel::os
