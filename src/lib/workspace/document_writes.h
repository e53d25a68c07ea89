#pragma once
// The open document's saves from the page: its whole text, or only what
// changed since the text written here at an earlier revision. The text last
// written is kept, so a save after one key carries that key, not the whole
// document; the file always receives a whole text, put together before the
// write begins.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace oradel::workspace {

inline constexpr const char* kStaleDocumentEdit = "stale document edit: send the whole text";

// The UTF-16 range [from, to) of the text written at revision `base`, replaced by text.
struct DocumentEdit {
    std::uint32_t base = 0;
    std::uint32_t from = 0, to = 0;
    std::string text;
};

class DocumentWrites {
public:
    // Puts a whole text into the file (replacing it whole, where it can).
    using Writer = std::function<Result<void>(const std::filesystem::path&, std::string_view)>;

    explicit DocumentWrites(Writer writer) : writer_(std::move(writer)) {}

    // The document's text as the page opens it, kept as revision `revision`:
    // the first save after opening sends only what changed too.
    Result<std::string> read(const std::string& path, std::uint32_t revision);
    Result<void> write_whole(const std::string& path, std::string text, std::uint32_t revision);
    // Refused with kStaleDocumentEdit, writing nothing, unless the text last
    // read or written here was that of path at revision edit.base and the range fits it.
    Result<void> write_edit(const std::string& path, const DocumentEdit& edit, std::uint32_t revision);

private:
    struct Written {
        std::string path;
        std::string text;
        std::uint32_t revision;
    };
    // Called with the lock held. A failed write forgets the text: what the
    // file holds is unknown, so the next save is whole.
    Result<void> write(const std::string& path, std::string text, std::uint32_t revision);

    Writer writer_;
    std::mutex mutex_;
    std::optional<Written> last_;
};

}  // namespace oradel::workspace
