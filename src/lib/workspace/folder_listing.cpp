/*
 * Turns the entries of one folder into a sorted list. list_md_files drops hidden entries and files
 * of other types, gives the rest a kind and a lower-cased key, sorts by both, then discards these
 * helpers so that callers receive plain FileEntry values.
 */
#include "lib/workspace/folder_listing.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <string_view>

#include "lib/workspace/unicode_lower.h"
#include "base/utf8.h"
#include "os/folder_entries.h"

namespace oradel::workspace {

namespace {

// The numbers are the sort rank: list_md_files compares kinds with <, so changing them moves whole
// groups.
enum class Kind { folder = 0, markdown = 1, image = 2 };

constexpr std::array<std::string_view, 2> kMarkdownExtensions{"md", "markdown"};
constexpr std::array<std::string_view, 9> kImageExtensions{"png", "jpg", "jpeg", "gif", "bmp",
                                                           "svg", "ico", "webp", "avif"};

// Looks at the text after the last dot: "notes.old.MD" is markdown, while "README" and "a." match
// nothing.
std::optional<Kind> kind_by_extension(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    const std::string extension = unicode_lower(std::string_view(name).substr(dot + 1));
    if (std::find(kMarkdownExtensions.begin(), kMarkdownExtensions.end(), extension) != kMarkdownExtensions.end())
        return Kind::markdown;
    if (std::find(kImageExtensions.begin(), kImageExtensions.end(), extension) != kImageExtensions.end())
        return Kind::image;
    return std::nullopt;
}

// Holds the key beside the entry so that lower-casing runs once per entry, not at every
// comparison.
struct Listed {
    FileEntry entry;
    Kind kind;
    std::string sort_key;
};

// dir must not be empty, since back() would be undefined; list_md_files refuses that earlier. "/"
// and "a" give "/a", not "//a".
std::string join(const std::string& dir, const std::string& name) {
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

nlohmann::ordered_json to_json(const FileEntry& entry) {
    // ordered_json keeps the order of insertion, where plain json would sort the keys.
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
    // Links are not followed: a link to a folder is no folder here.
    auto found = os::list_folder(dir);
    if (!found) return fail(found.error());

    std::vector<Listed> listed;
    for (const auto& entry : found.value()) {
        if (entry.name.empty() || entry.name.front() == '.') continue;
        std::string name = base::decode_utf8_lossy(entry.name);
        // Being a folder wins over the extension, so a folder named "x.md" is listed as a folder.
        std::optional<Kind> kind = entry.is_folder ? Kind::folder : kind_by_extension(name);
        if (!kind) continue;
        std::string path = join(dir, name);
        // Made before name is moved into the entry.
        std::string sort_key = unicode_lower(name);
        listed.push_back(
            Listed{FileEntry{std::move(name), std::move(path), *kind == Kind::folder, *kind == Kind::image}, *kind,
                   std::move(sort_key)});
    }

    // Keys compare byte by byte, so "file10.md" comes before "file2.md". Names equal after
    // lower-casing, such as "A.md" and "a.md", keep the order in which list_folder gave them.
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
