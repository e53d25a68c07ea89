#include "lib/support/device_id.h"

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <uuid/uuid.h>

namespace oradel::support {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "device-id";

std::string new_uuid() {
    uuid_t id;
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_lower(id, text);
    return text;
}

std::string read_stored(const fs::path& file) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    return text;
}

// Written to a temporary file and renamed, so a crash never leaves half an id.
void store(const fs::path& dir, const std::string& id) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return;
    std::string temp = (dir / (std::string(kFileName) + ".XXXXXX")).string();
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return;
    const std::string line = id + "\n";
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ok = ::fchmod(fd, 0600) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), (dir / kFileName).c_str()) != 0) ::unlink(temp.c_str());
}

}  // namespace

bool is_uuid_text(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

std::string device_id(const fs::path& data_dir) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto stored = read_stored(data_dir / kFileName);
    if (is_uuid_text(stored)) return stored;
    auto id = new_uuid();
    store(data_dir, id);
    return id;
}

}  // namespace oradel::support
