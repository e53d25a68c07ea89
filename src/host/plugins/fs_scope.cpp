/*
 * Turns a call's path argument into one normal absolute path and decides whether the scope's
 * patterns admit it. path_from_argument comes first and FileScope::admits takes its result:
 * matching compares components as text, so a path still holding ".." would be judged by its
 * spelling and not by where it leads. Patterns are cut into the same kind of components, after a
 * leading variable has been replaced by its folder through the ScopeVariables function the scope
 * was given.
 */
#include "host/plugins/fs_scope.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "os/user_folders.h"
#include "config/permission_access.h"
#include "host/plugins/plugin_args.h"

namespace oradel::host {

namespace fs = std::filesystem;

namespace {

struct PatternPart {
    std::string text;
    bool literal;  // from a variable's folder: matched as is
};

// The root and the empty last part of "/a/b/" are left out, giving "a" and "b". A relative "a/b"
// gives the same list, so callers must make sure the path is absolute.
std::vector<std::string> components(const fs::path& path) {
    std::vector<std::string> out;
    for (const auto& part : path) {
        auto text = part.string();
        if (text.empty() || text == "/") continue;
        out.push_back(std::move(text));
    }
    return out;
}

void split_into(std::string_view text, bool literal, std::vector<PatternPart>& out) {
    while (!text.empty()) {
        auto slash = text.find('/');
        auto part = text.substr(0, slash);
        if (!part.empty()) out.push_back({std::string(part), literal});
        if (slash == std::string_view::npos) break;
        text.remove_prefix(slash + 1);
    }
}

// Matches the pattern from part p against the path from component t; both must run out together.
// With parts a, **, c and the path /a/b/c, "**" is reached at t = 1: taking nothing leaves c
// against b, which fails, and taking b leaves c against c, which matches.
bool match_from(const std::vector<PatternPart>& pattern, std::size_t p, const std::vector<std::string>& path,
                std::size_t t) {
    if (p == pattern.size()) return t == path.size();
    const auto& part = pattern[p];
    if (!part.literal && part.text == "**") {
        for (std::size_t skip = t; skip <= path.size(); ++skip)
            if (match_from(pattern, p + 1, path, skip)) return true;
        return false;
    }
    if (t == path.size()) return false;
    bool same = part.literal ? part.text == path[t] : config::glob_match(part.text, path[t]);
    return same && match_from(pattern, p + 1, path, t + 1);
}

using os::absolute_env_path;
using os::xdg_folder;

std::string decode_percent(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits after the sign; "%2" at the end or "%zz" is copied as it
        // stands, so stoi gets no text it would throw on. "%20" becomes character 32, a space.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit((unsigned char)text[i + 1]) &&
            std::isxdigit((unsigned char)text[i + 2])) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// ".." goes up from where the folder before it really is, which is not the text
// before it when that folder is a link: the system resolves the path up to the
// last ".." (its part that exists; the rest as text), so the scope is checked
// on the file that will be touched.
Result<fs::path> resolve_parent_steps(const fs::path& path) {
    fs::path upto, rest;
    std::vector<fs::path> parts(path.begin(), path.end());
    std::size_t last = parts.size();
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i] == "..") last = i;
    if (last == parts.size()) return path;
    // For "/a/link/../b" the split is "/a/link/.." and "b". If link leads to /x/y, the first half
    // resolves to /x and the result is /x/b, where plain text handling would give /a/b.
    for (std::size_t i = 0; i < parts.size(); ++i) (i <= last ? upto : rest) /= parts[i];
    // The longest part that exists is resolved; below it nothing can be a link.
    const std::vector<fs::path> steps(upto.begin(), upto.end());
    // Each ENOENT drops one step from the end; another error ends the call. For "/a/new/../b"
    // where only /a exists, "/a" resolves at n = 2 and "new/.." is put back as text, to be removed
    // when the caller normalises the path.
    for (std::size_t n = steps.size(); n > 0; --n) {
        fs::path head;
        for (std::size_t i = 0; i < n; ++i) head /= steps[i];
        char* real = ::realpath(head.c_str(), nullptr);
        if (!real) {
            if (errno == ENOENT) continue;
            return fail("cannot resolve path: " + path.string() + " with error: " + os_error_text(errno));
        }
        fs::path out(real);
        std::free(real);
        for (std::size_t i = n; i < steps.size(); ++i) out /= steps[i];
        return rest.empty() ? out : out / rest;
    }
    return path;
}

}  // namespace

ScopeVariables platform_scope_variables(fs::path local_data_dir) {
    return [local_data_dir](std::string_view name) -> std::optional<fs::path> {
        // The last component of local_data_dir is reused under the other base folders: with
        // "/d/app1", APPCONFIG is app1 inside the configuration folder.
        const auto id = local_data_dir.filename();
        if (name == "APPLOCALDATA" || name == "APPDATA") return local_data_dir;
        if (name == "APPLOG") return local_data_dir / "logs";
        if (name == "APPCONFIG") {
            auto dir = xdg_folder("XDG_CONFIG_HOME", ".config");
            return dir ? std::optional(*dir / id) : std::nullopt;
        }
        if (name == "APPCACHE") {
            auto dir = xdg_folder("XDG_CACHE_HOME", ".cache");
            return dir ? std::optional(*dir / id) : std::nullopt;
        }
        if (name == "HOME") return absolute_env_path("HOME");
        if (name == "CONFIG") return xdg_folder("XDG_CONFIG_HOME", ".config");
        if (name == "CACHE") return xdg_folder("XDG_CACHE_HOME", ".cache");
        if (name == "DATA" || name == "LOCALDATA") return xdg_folder("XDG_DATA_HOME", ".local/share");
        if (name == "RUNTIME") return absolute_env_path("XDG_RUNTIME_DIR");
        if (name == "TEMP") {
            auto dir = absolute_env_path("TMPDIR");
            return dir ? dir : std::optional(fs::path("/tmp"));
        }
        return std::nullopt;
    };
}

bool path_pattern_matches(std::string_view pattern, const fs::path& path, const ScopeVariables& variables) {
    std::vector<PatternPart> parts;
    if (!pattern.empty() && pattern.front() == '$') {
        auto end = pattern.find('/');
        // In "$HOME/docs" the slash is at 5, so the name is the 4 characters after "$" and "/docs"
        // stays as the pattern. Without a slash the whole rest is the name, and only the folder
        // itself matches.
        auto name = pattern.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
        auto dir = variables ? variables(name) : std::nullopt;
        if (!dir || !dir->is_absolute()) return false;
        // Marked literal so that a "*" in the real folder's name stands for itself and does not
        // widen the pattern.
        for (const auto& component : components(dir->lexically_normal())) parts.push_back({component, true});
        pattern = end == std::string_view::npos ? std::string_view{} : pattern.substr(end);
    }
    split_into(pattern, false, parts);
    return match_from(parts, 0, components(path), 0);
}

FileScope::FileScope(config::ScopeEntries allowed, config::ScopeEntries denied, ScopeVariables variables)
    : allowed_(std::move(allowed)), denied_(std::move(denied)), variables_(std::move(variables)) {}

bool FileScope::any_matches(const config::ScopeEntries& entries, const fs::path& path) const {
    for (const auto& entry : entries) {
        const auto* pattern = arg(entry, "path");
        if (pattern && pattern->is_string() && path_pattern_matches(pattern->get<std::string>(), path, variables_))
            return true;
    }
    return false;
}

// With an empty allowed list nothing is admitted; a denied match wins whatever the order of the
// entries.
bool FileScope::admits(const fs::path& path) const {
    return any_matches(allowed_, path) && !any_matches(denied_, path);
}

Result<fs::path> path_from_argument(const nlohmann::json& args) {
    auto text = required_string(args, "path");
    if (!text) return fail(text.error());
    if (arg(options_of(args), "baseDir")) return fail("baseDir is not supported: pass an absolute path");
    std::string path = std::move(text).value();
    if (path.rfind("file://", 0) == 0) {
        std::string_view rest = std::string_view(path).substr(7);
        if (rest.rfind("localhost/", 0) == 0) rest.remove_prefix(9);
        if (rest.empty() || rest.front() != '/') return fail("unsupported file URL: " + path);
        path = decode_percent(rest);
    }
    // Tested after decoding, because "%00" yields this character. C calls stop at it, so they
    // would reach another file than the one the scope was checked on.
    if (path.find('\0') != std::string::npos) return fail("invalid path: it contains a NUL character");
    fs::path p(path);
    if (!p.is_absolute()) return fail("path must be absolute: " + path);
    auto resolved = resolve_parent_steps(p);
    if (!resolved) return fail(resolved.error());
    p = resolved.value().lexically_normal();
    // "/a/link/" would make the call act on the link's target.
    if (!p.has_filename() && p != p.root_path()) p = p.parent_path();
    return p;
}

}  // namespace oradel::host
