/*
 * Keeps one random identifier in a file: a call reads the first line, checks its shape, and draws
 * and stores a new UUID only when that check fails. The whole sequence runs under one lock, so two
 * threads of the process cannot each make their own identifier on first use.
 */
#include "lib/support/device_id.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include <uuid/uuid.h>

#include "os/replace_file.h"

namespace oradel::support {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "device-id";

std::string new_uuid() {
    uuid_t id;
    uuid_generate_random(id);
    // 36 characters and the terminating NUL.
    char text[37];
    uuid_unparse_lower(id, text);
    return text;
}

std::string read_stored(const fs::path& file) {
    // A missing or unreadable file leaves text empty, which is_uuid_text rejects, so device_id
    // needs no separate error path.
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
    auto file = os::FileReplacement::begin(dir / kFileName, std::string(kFileName) + ".", "");
    if (!file || !file.value().write(id + "\n") || !file.value().finish(0600)) return;
    (void)file.value().commit();
}

}  // namespace

bool is_uuid_text(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters: isxdigit is undefined for negative char values.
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
