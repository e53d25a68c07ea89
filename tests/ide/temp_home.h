#pragma once
// A temporary folder that stands in for the user's home and data folders.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace oradel::ide::testing {

class TempHome {
public:
    TempHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "oradel-ide-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        ::setenv("HOME", path_.c_str(), 1);
        ::unsetenv("USERPROFILE");
        ::setenv("XDG_DATA_HOME", (path_ / "data").c_str(), 1);
    }
    ~TempHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace oradel::ide::testing
