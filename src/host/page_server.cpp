/*
 * Answers a page request from the embedded asset table. serve_page tries the candidate keys in
 * turn, decompresses the first entry found and names its media type from the bytes and key; a
 * corrupt entry ends the search with an error.
 */
#include "host/page_server.h"

#include <brotli/decode.h>

#include "host/media_type.h"
#include "host/percent_encoding.h"

namespace oradel::host {

std::vector<std::string> page_lookup_keys(std::string_view request_path) {
    if (request_path.ends_with('/')) request_path.remove_suffix(1);
    std::string path = percent_decode(request_path);
    if (path.empty())
        path = "index.html";
    else if (path.front() == '/')
        path.erase(0, 1);
    // "/docs/" gives "/docs", "/docs.html", "/docs/index.html" and "/index.html"; the last lets an
    // unknown path still load the main page.
    return {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
}

Result<std::string> decompress_asset(const AssetFile& file) {
    std::string out(file.original_size, '\0');
    // Holds the buffer's capacity going in and the decoded length coming out, so a short result is
    // caught too.
    std::size_t size = out.size();
    const auto status = BrotliDecoderDecompress(file.compressed.size(), file.compressed.data(), &size,
                                                reinterpret_cast<std::uint8_t*>(out.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || size != file.original_size)
        return fail("corrupt embedded asset " + std::string(file.key));
    return out;
}

Result<ServedPage> serve_page(const AssetTable& table, std::string_view request_path) {
    for (auto& key : page_lookup_keys(request_path)) {
        const AssetFile* file = table.find(key);
        if (!file) continue;
        auto body = decompress_asset(*file);
        if (!body) return fail(body.error());
        ServedPage page{std::move(key), std::move(body).value(), {}};
        page.media_type = media_type_for(page.key, page.body);
        return page;
    }
    return fail("asset not found: " + std::string(request_path));
}

}  // namespace oradel::host
