/*
 * Carries out single operations on paths, each starting with a NUL check and turning a system
 * error into text. Conditions a caller may want to explain are kept apart from such errors: an
 * occupied rename target has its own message, and an unusable attachments folder is a successful
 * answer that carries a word.
 */
#include "lib/workspace/file_commands.h"

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "lib/workspace/text_checks.h"
#include "os/own_folder.h"
#include "os/rename.h"

namespace oradel::workspace {

namespace {

constexpr const char* kTargetExists = "Файл уже существует: ";
constexpr const char* kBeforeEpoch = "second time provided was later than self";

}  // namespace

Result<void> rename_file(const std::string& old_path, const std::string& new_path) {
    if (holds_nul(old_path) || holds_nul(new_path)) return fail(os_error_text(EINVAL));
    const auto renamed = os::rename_without_replacing(old_path, new_path);
    if (renamed.outcome == os::RenameOutcome::renamed) return {};
    if (renamed.outcome == os::RenameOutcome::target_exists) return fail(kTargetExists + new_path);
    return fail(os_error_text(renamed.error));
}

Result<std::uint64_t> file_mtime(const std::string& path) {
    if (holds_nul(path)) return fail(os_error_text(EINVAL));
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(path, ec);
    if (ec) return fail(os_error_text(ec.value()));
    // The file clock's epoch need not be 1970, so the time is converted to the system clock before
    // it is counted.
    const auto since_epoch = std::chrono::file_clock::to_sys(written).time_since_epoch();
    // Tested while still signed: cast to unsigned, a time before 1970 would become a huge number.
    if (since_epoch < std::chrono::seconds(0)) return fail(kBeforeEpoch);
    // Fractions are cut, so 1.2345 s gives 1234.
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

Result<std::optional<std::string>> prepare_attachments_folder(const std::string& document_folder) {
    // A relative folder would depend on the process's current folder, so it is refused like a NUL.
    if (holds_nul(document_folder) || !std::filesystem::path(document_folder).is_absolute())
        return fail(os_error_text(EINVAL));
    auto found = os::make_own_folder(std::filesystem::path(document_folder) / "attachments");
    if (!found) return fail(found.error());
    // Without a default label a compiler can warn when an enumerator is added; not_folder leaves
    // the switch for the return below it.
    switch (found.value()) {
        case os::FolderCheck::folder:
            return std::optional<std::string>();
        case os::FolderCheck::link:
            return std::optional<std::string>("link");
        case os::FolderCheck::not_folder:
            break;
    }
    return std::optional<std::string>("notFolder");
}

}  // namespace oradel::workspace
