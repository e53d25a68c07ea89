#include "lib/workspace/folder_listing.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "lib/workspace/unicode_lower.h"
#include "base/utf8.h"

namespace oradel::workspace {

namespace {

enum class Kind { folder = 0, markdown = 1, image = 2 };

constexpr std::array<std::string_view, 2> kMarkdownExtensions{"md", "markdown"};
constexpr std::array<std::string_view, 9> kImageExtensions{"png", "jpg", "jpeg", "gif", "bmp",
                                                           "svg", "ico", "webp", "avif"};

std::optional<Kind> kind_by_extension(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    const std::string extension = unicode_lower(std::string_view(name).substr(dot + 1));
    if (std::find(kMarkdownExtensions.begin(), kMarkdownExtensions.end(), extension) !=
        kMarkdownExtensions.end())
        return Kind::markdown;
    if (std::find(kImageExtensions.begin(), kImageExtensions.end(), extension) !=
        kImageExtensions.end())
        return Kind::image;
    return std::nullopt;
}

// Links are not followed: a link to a folder is no folder here.
std::optional<bool> is_folder(DIR* dir, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return S_ISDIR(st.st_mode);
}

struct Listed {
    FileEntry entry;
    Kind kind;
    std::string sort_key;
};

std::string join(const std::string& dir, const std::string& name) {
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

nlohmann::ordered_json to_json(const FileEntry& entry) {
    nlohmann::ordered_json json;
    json["name"] = entry.name;
    json["path"] = entry.path;
    json["is_dir"] = entry.is_dir;
    json["is_image"] = entry.is_image;
    return json;
}

Result<std::vector<FileEntry>> list_md_files(const std::string& dir) {
    // An empty text never means the current folder.
    if (dir.empty()) return fail(os_error_text(ENOENT));
    if (dir.find('\0') != std::string::npos) return fail(os_error_text(EINVAL));
    DIR* handle = ::opendir(dir.c_str());
    if (!handle) return fail(os_error_text(errno));

    std::vector<Listed> listed;
    while (const dirent* entry = ::readdir(handle)) {
        const std::string_view raw(entry->d_name);
        if (raw.empty() || raw.front() == '.') continue;  // also "." and ".."
        const auto folder = is_folder(handle, *entry);
        if (!folder) continue;
        std::string name = base::decode_utf8_lossy(raw);
        std::optional<Kind> kind = *folder ? Kind::folder : kind_by_extension(name);
        if (!kind) continue;
        std::string path = join(dir, name);
        std::string sort_key = unicode_lower(name);
        listed.push_back(Listed{FileEntry{std::move(name), std::move(path), *kind == Kind::folder,
                                          *kind == Kind::image},
                                *kind, std::move(sort_key)});
    }
    ::closedir(handle);

    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.sort_key < b.sort_key;
    });
    std::vector<FileEntry> entries;
    entries.reserve(listed.size());
    for (auto& item : listed) entries.push_back(std::move(item.entry));
    return entries;
}

}  // namespace oradel::workspace
