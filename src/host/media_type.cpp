/*
 * Picks the media type of a served file. The leading bytes are compared with known signatures
 * first, and only when none matches does the extension of the path decide, so a PNG stored under a
 * .txt name is still an image. The returned views point at string literals and stay valid for the
 * whole run.
 */
#include "host/media_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace oradel::host {

namespace {

struct Signature {
    std::string_view prefix;
    std::string_view type;
};

// The icon entry gives its length because its text begins with a zero byte: built from the literal
// alone, the view would be empty and match every file.
constexpr std::array kSignatures{
    Signature{"wOFF", "application/font-woff"},
    Signature{"wOF2", "application/font-woff"},
    Signature{"\x89PNG\r\n\x1a\n", "image/png"},
    Signature{"\xFF\xD8\xFF", "image/jpeg"},
    Signature{"GIF87a", "image/gif"},
    Signature{"GIF89a", "image/gif"},
    Signature{"BM", "image/bmp"},
    Signature{std::string_view("\0\0\1\0", 4), "image/x-icon"},
    Signature{"%PDF-", "application/pdf"},
};

constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kExtensions{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"txt", "text/plain"},
    {"md", "text/markdown"},
    {"markdown", "text/markdown"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"bmp", "image/bmp"},
    {"ico", "image/x-icon"},
    {"woff", "application/font-woff"},
    {"woff2", "application/font-woff"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"wasm", "application/wasm"},
    {"pdf", "application/pdf"},
    {"xml", "application/xml"},
}};

}  // namespace

std::string_view media_type_from_content(std::string_view head) {
    for (const auto& s : kSignatures)
        if (head.starts_with(s.prefix)) return s.type;
    // WebP is tested apart from the table, as its two marks surround four bytes that differ
    // between files.
    if (head.size() >= 12 && head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "WEBP") return "image/webp";
    return {};
}

std::string_view media_type_from_extension(std::string_view path) {
    const auto slash = path.find_last_of('/');
    // Cutting to the last segment first keeps a dot in a folder name out: "/v1.2/readme" has no
    // extension.
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    std::string ext(name.substr(dot + 1));
    // tolower needs a value in the unsigned char range, hence the parameter type.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [e, type] : kExtensions)
        if (e == ext) return type;
    return "application/octet-stream";
}

std::string_view media_type_for(std::string_view path, std::string_view content) {
    const auto from_content = media_type_from_content(content);
    return from_content.empty() ? media_type_from_extension(path) : from_content;
}

}  // namespace oradel::host
