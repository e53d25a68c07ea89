#pragma once
// The user's folders by the XDG base-directory rules: a variable counts only
// when it holds an absolute path.

#include <filesystem>
#include <optional>

namespace oradel::os {

// The variable's value when it is an absolute path.
std::optional<std::filesystem::path> absolute_env_path(const char* variable);

// $variable, else $HOME/home_relative ("XDG_DATA_HOME", ".local/share"), else none.
std::optional<std::filesystem::path> xdg_folder(const char* variable, const char* home_relative);

}  // namespace oradel::os
