#pragma once
// Media types of served files: from the content where it shows the kind, else
// from the extension of the requested path.

#include <string_view>

namespace oradel::host {

// "application/font-woff" for WOFF and WOFF2 data, image types for image
// signatures; empty when the content says nothing.
std::string_view media_type_from_content(std::string_view head);

// From the path's extension (any case); "application/octet-stream" when unknown.
std::string_view media_type_from_extension(std::string_view path);

std::string_view media_type_for(std::string_view path, std::string_view content);

}  // namespace oradel::host
