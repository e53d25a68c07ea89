/*
 * Decides whether an address may be opened and gives the reason when not; it opens nothing itself.
 * check_openable branches on the scheme: web addresses pass at once, mail addresses are decoded
 * and searched for attachment fields, and file addresses go to check_local_file. There the name is
 * tested first, then the facts about the file, with the name test repeated on the resolved target.
 * What no branch accepts is refused, so a new scheme needs its own branch.
 */
#include "lib/workspace/open_rules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>

#include "os/file_access.h"

namespace oradel::workspace {

namespace {

// Files a desktop may run or install instead of showing.
constexpr std::array<std::string_view, 40> kLauncherExtensions{
    "desktop", "kdelnk", "sh",  "bash", "zsh",      "ksh", "csh", "tcsh", "fish", "command",
    "tool",    "py",     "pyw", "pl",   "rb",       "php", "lua", "tcl",  "js",   "mjs",
    "cjs",     "jar",    "exe", "com",  "bat",      "cmd", "ps1", "vbs",  "vbe",  "wsf",
    "msi",     "scr",    "lnk", "url",  "appimage", "run", "bin", "deb",  "rpm",  "flatpakref"};

// Works byte by byte, so the result has the length of the input and offsets found in one fit the
// other.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Answers 0 to 15, or -1 for a character that is no hex digit.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes once: "%41" becomes "A" (4 * 16 + 1 = 65), and "%2541" becomes "%41". A broken escape or
// an encoded NUL gives none.
std::optional<std::string> percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2, so index 2 is already past the
        // end.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        const char c = static_cast<char>(hi * 16 + lo);
        // A NUL would end the path early in a system call, so the name tested and the file reached
        // could differ.
        if (c == '\0') return std::nullopt;
        out += c;
        // With the loop's own step this passes the three characters of the escape.
        i += 2;
    }
    return out;
}

// The query is read as a mail program reads it: escapes decoded first
// ("%61ttach"), fields split at "&" and at ";".
bool mail_with_attachment(std::string_view address) {
    // Expects lower-cased text. "?subject=hi&attach=x" yields the fields "subject=hi" and
    // "attach=x", and the second one matches by its name.
    const auto query = address.find('?');
    if (query == std::string_view::npos) return false;
    std::string_view rest = address.substr(query + 1);
    while (!rest.empty()) {
        const auto end = rest.find_first_of("&;");
        const std::string_view field = rest.substr(0, end);
        std::string_view name = field.substr(0, field.find('='));
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
        if (name == "attach" || name == "attachment") return true;
        if (end == std::string_view::npos) break;
        // A separator at the very end leaves rest empty, which ends the loop.
        rest = rest.substr(end + 1);
    }
    return false;
}

// A trailing "." or "~" (a backup's mark) hides nothing from a desktop that
// looks past it, so the extension is the one before them.
bool launcher_by_name(std::string_view path) {
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path is the name.
    std::string_view name = path.substr(path.rfind('/') + 1);
    while (!name.empty() && (name.back() == '.' || name.back() == '~' || name.back() == ' ')) name.remove_suffix(1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    // "run.sh~." has been cut to "run.sh" by now and gives "sh"; a bare ".sh" gives the same.
    const std::string ext = lower(name.substr(dot + 1));
    return std::find(kLauncherExtensions.begin(), kLauncherExtensions.end(), ext) != kLauncherExtensions.end();
}

Result<void> check_local_file(const std::string& url, std::string_view rest) {
    // "file://" then an empty host or "localhost", then the absolute path.
    std::string_view path = rest;
    // substr stops at the end of a shorter text. A longer host such as "localhostile/x" leaves
    // "ile/x", which the next test refuses.
    if (lower(path.substr(0, 9)) == "localhost") path.remove_prefix(9);
    if (!path.starts_with('/')) return fail("refused to open " + url + ": not a local path");
    // Cut before decoding, so an escaped "%23" stays part of the file name while a plain "#" ends
    // it.
    path = path.substr(0, path.find_first_of("?#"));
    auto decoded = percent_decoded(path);
    if (!decoded) return fail("refused to open " + url + ": malformed path");
    // Tested on the decoded path, otherwise "/run%2Esh" would not show its extension.
    if (launcher_by_name(*decoded)) return fail("refused to open " + url + ": a launcher or script");
    // The name and content of the file a link leads to count as much as its own.
    const os::FileFacts facts = os::file_facts(*decoded);
    if (!facts.exists) return fail("refused to open " + url + ": no such file");
    if (!facts.regular) return fail("refused to open " + url + ": not a regular file");
    // An empty path has no extension, so launcher_by_name would answer false and let it through.
    if (facts.resolved.empty()) return fail("refused to open " + url + ": the file could not be resolved");
    if (launcher_by_name(facts.resolved.string()))
        return fail("refused to open " + url + ": a link to a launcher or script");
    if (facts.executable) return fail("refused to open " + url + ": an executable file");
    if (facts.starts_with_shebang) return fail("refused to open " + url + ": a script");
    if (facts.desktop_entry) return fail("refused to open " + url + ": a launcher");
    return {};
}

}  // namespace

Result<void> check_openable(const std::string& url) {
    // Used to recognise the scheme and to search mail addresses; a file path is taken from url
    // itself, because its case may matter.
    const std::string lowered = lower(url);
    if (lowered.starts_with("http://") || lowered.starts_with("https://")) return {};
    if (lowered.starts_with("mailto:")) {
        const auto decoded = percent_decoded(lowered);
        if (!decoded) return fail("refused to open " + url + ": malformed address");
        // Lower-cased again because decoding can bring back capitals: "%41ttach" becomes "Attach".
        if (mail_with_attachment(lower(*decoded)))
            return fail("refused to open " + url + ": a mail with an attachment");
        return {};
    }
    if (lowered.starts_with("file://")) return check_local_file(url, std::string_view(url).substr(7));
    return fail("refused to open " + url + ": only web, mail and local file addresses open");
}

}  // namespace oradel::workspace
