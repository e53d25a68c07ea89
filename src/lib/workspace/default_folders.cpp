#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "lib/workspace/folder_listing.h"
#include "base/utf8.h"

namespace oradel::workspace {

namespace {

std::optional<std::string> unicode_variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !base::utf8_valid(value)) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::vector<std::string> list_drives() {
    struct stat st {};
    if (::stat("/", &st) == 0 && S_ISDIR(st.st_mode)) return {"/"};
    return {};
}

std::string get_default_cwd() {
    if (auto profile = unicode_variable("USERPROFILE")) return *profile;
    if (auto home = unicode_variable("HOME")) return *home;
    std::string buffer(4096, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) return base::decode_utf8_lossy(buffer.c_str());
        if (errno != ERANGE) return ".";
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace oradel::workspace
