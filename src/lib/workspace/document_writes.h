#pragma once
// The open document's reads and saves from the page: its whole text, or only
// what changed since the text read or written here at an earlier revision.
// The text last written is kept, so a save after one key carries that key,
// not the whole document; the file always receives a whole text, put together
// before the write begins. Every save names the version of the file it
// replaces (os/document_file.h) and answers the version it made.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "os/document_file.h"

namespace oradel::workspace {

inline constexpr const char* kStaleDocumentEdit = "stale document edit: send the whole text";
// A file holding NUL bytes is refused: it is not a document.
inline constexpr const char* kNotTextFile = "not a text file: it holds NUL bytes";

// The path of a document as the page names it: absolute, without NUL.
Result<std::filesystem::path> document_path(const std::string& path);
// The version of the document at path now; none when nothing is there.
Result<std::optional<std::string>> document_version(const std::string& path);

// The UTF-16 range [from, to) of the text written at revision `base`, replaced by text.
struct DocumentEdit {
    std::uint32_t base = 0;
    std::uint32_t from = 0, to = 0;
    std::string text;
};

struct DocumentRead {
    std::string text;  // bytes that are not UTF-8 read as U+FFFD
    std::string version;
    bool utf8 = true;
};

class DocumentWrites {
public:
    // Puts a whole text into the file, answering the version it made.
    using Writer =
        std::function<Result<std::string>(const std::filesystem::path&, std::string_view, const os::SaveOptions&)>;

    explicit DocumentWrites(Writer writer = os::save_document) : writer_(std::move(writer)) {}

    // The document's text as the page opens it, kept as revision `revision`
    // (when it was UTF-8): the first save after opening sends only what
    // changed too. Leftovers of crashed saves beside it go first.
    Result<DocumentRead> read(const std::string& path, std::uint32_t revision);
    // options.expected: the version the page last read or wrote; none: the
    // file must not exist.
    Result<std::string> write_whole(const std::string& path, std::string text, std::uint32_t revision,
                                    const os::SaveOptions& options);
    // Refused with kStaleDocumentEdit, writing nothing, unless the text last
    // read or written here was that of path at revision edit.base and the range fits it.
    Result<std::string> write_edit(const std::string& path, const DocumentEdit& edit, std::uint32_t revision,
                                   const os::SaveOptions& options);

private:
    struct Written {
        std::string path;
        std::string text;
        std::uint32_t revision;
    };
    // Called with the lock held. A failed write forgets the text: what the
    // file holds is unknown, so the next save is whole.
    Result<std::string> write(const std::string& path, std::string text, std::uint32_t revision,
                              const os::SaveOptions& options);

    Writer writer_;
    std::mutex mutex_;
    std::optional<Written> last_;
};

}  // namespace oradel::workspace
