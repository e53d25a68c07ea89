#pragma once
// Serving the embedded page under the application's own address.

#include <string>
#include <string_view>
#include <vector>

#include "host/asset_table.h"
#include "base/result.h"

namespace oradel::host {

struct ServedPage {
    std::string key;   // the table entry that answered
    std::string body;  // decompressed bytes, exactly as stored
    std::string media_type;
};

// The keys tried for a request path, in order: one trailing "/" removed, percent
// escapes decoded, empty meaning "index.html"; then "/p", "/p.html", "/p/index.html", "/index.html".
std::vector<std::string> page_lookup_keys(std::string_view request_path);

// Decompresses the first key that exists. The media type comes from the content
// where it shows (fonts), else from the extension of the key that answered.
Result<ServedPage> serve_page(const AssetTable& table, std::string_view request_path);

// Brotli-decompresses one table entry.
Result<std::string> decompress_asset(const AssetFile& file);

}  // namespace oradel::host
