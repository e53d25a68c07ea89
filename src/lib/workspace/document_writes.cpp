#include "lib/workspace/document_writes.h"

#include <cerrno>

#include "base/utf16_edit.h"
#include "lib/workspace/text_checks.h"
#include "os/file_access.h"

namespace oradel::workspace {

namespace {

Result<void> check_path(const std::string& path) {
    if (holds_nul(path)) return fail(os_error_text(EINVAL));
    if (!std::filesystem::path(path).is_absolute()) return fail("a document path must be absolute: " + path);
    return {};
}

}  // namespace

Result<std::string> DocumentWrites::read(const std::string& path, std::uint32_t revision) {
    if (auto checked = check_path(path); !checked) return fail(checked.error());
    std::lock_guard lock(mutex_);
    last_.reset();
    auto text = os::read_text_file(path);
    if (text) last_ = Written{path, text.value(), revision};
    return text;
}

Result<void> DocumentWrites::write_whole(const std::string& path, std::string text, std::uint32_t revision) {
    if (auto checked = check_path(path); !checked) return checked;
    std::lock_guard lock(mutex_);
    return write(path, std::move(text), revision);
}

Result<void> DocumentWrites::write_edit(const std::string& path, const DocumentEdit& edit, std::uint32_t revision) {
    if (auto checked = check_path(path); !checked) return checked;
    std::lock_guard lock(mutex_);
    if (!last_ || last_->path != path || last_->revision != edit.base) return fail(kStaleDocumentEdit);
    auto text = base::apply_utf16_edit(last_->text, edit.from, edit.to, edit.text);
    if (!text) return fail(kStaleDocumentEdit);
    return write(path, std::move(*text), revision);
}

Result<void> DocumentWrites::write(const std::string& path, std::string text, std::uint32_t revision) {
    last_.reset();
    if (auto wrote = writer_(path, text); !wrote) return wrote;
    last_ = Written{path, std::move(text), revision};
    return {};
}

}  // namespace oradel::workspace
