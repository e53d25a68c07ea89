/*
 * Reads and saves documents while remembering in last_ the latest text that went through, with its
 * path and revision. write_edit applies a range to that text and passes the complete result to the
 * same private write that write_whole uses. The public methods check the path first, then hold
 * mutex_ until they return, so the remembered text and the file change in step.
 */
#include "lib/workspace/document_writes.h"

#include <cerrno>

#include "base/utf16_edit.h"
#include "base/utf8.h"
#include "lib/workspace/text_checks.h"
#include "os/file_version.h"

namespace oradel::workspace {

Result<std::filesystem::path> document_path(const std::string& path) {
    // System calls end a path at the first NUL, so the rest would be cut off silently.
    if (holds_nul(path)) return fail(os_error_text(EINVAL));
    if (!std::filesystem::path(path).is_absolute()) return fail("a document path must be absolute: " + path);
    return std::filesystem::path(path);
}

Result<std::optional<std::string>> document_version(const std::string& path) {
    auto checked = document_path(path);
    if (!checked) return fail(checked.error());
    return os::file_version(checked.value());
}

Result<DocumentRead> DocumentWrites::read(const std::string& path, std::uint32_t revision) {
    if (auto checked = document_path(path); !checked) return fail(checked.error());
    std::lock_guard lock(mutex_);
    // Forgotten before anything can fail, so an error leaves no earlier text for write_edit to
    // build on.
    last_.reset();
    os::remove_stale_saves(path);
    auto bytes = os::read_document_bytes(path);
    if (!bytes) return fail(bytes.error());
    auto& [raw, version] = bytes.value();
    if (holds_nul(raw)) return fail(kNotTextFile);
    // raw is tested here because the branch below moves it away.
    DocumentRead read{{}, std::move(version), base::utf8_valid(raw)};
    // Text that is not the file's bytes is no base for edits.
    if (read.utf8) {
        read.text = std::move(raw);
        last_ = Written{path, read.text, revision};
    } else {
        read.text = base::decode_utf8_lossy(raw);
    }
    return read;
}

Result<std::string> DocumentWrites::write_whole(const std::string& path, std::string text, std::uint32_t revision,
                                                const os::SaveOptions& options) {
    if (auto checked = document_path(path); !checked) return fail(checked.error());
    std::lock_guard lock(mutex_);
    return write(path, std::move(text), revision, options);
}

Result<std::string> DocumentWrites::write_edit(const std::string& path, const DocumentEdit& edit,
                                               std::uint32_t revision, const os::SaveOptions& options) {
    if (auto checked = document_path(path); !checked) return fail(checked.error());
    std::lock_guard lock(mutex_);
    // After a read at revision 7, an edit with base 7 saved as revision 8 passes; the next one
    // must name base 8.
    if (!last_ || last_->path != path || last_->revision != edit.base) return fail(kStaleDocumentEdit);
    auto text = base::apply_utf16_edit(last_->text, edit.from, edit.to, edit.text);
    if (!text) return fail(kStaleDocumentEdit);
    return write(path, std::move(*text), revision, options);
}

Result<std::string> DocumentWrites::write(const std::string& path, std::string text, std::uint32_t revision,
                                          const os::SaveOptions& options) {
    last_.reset();
    auto version = writer_(path, text, options);
    // Moved only now, since the writer was given a view of text.
    if (version) last_ = Written{path, std::move(text), revision};
    return version;
}

}  // namespace oradel::workspace
