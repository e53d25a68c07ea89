#pragma once
// The installation identifier sent with support messages: a random UUID made
// once and kept in the application's data folder.

#include <filesystem>
#include <string>

namespace oradel::support {

// Reads the identifier from data_dir, making and storing a new one when it is
// missing or unreadable. Should storing fail, the new identifier is still used.
std::string device_id(const std::filesystem::path& data_dir);

bool is_uuid_text(const std::string& text);

}  // namespace oradel::support
