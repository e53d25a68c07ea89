/*
 * Replaces a file's text in two steps: stage writes the bytes to a temporary file beside the
 * target, and commit puts that file in the target's place. replace_text_file chooses between this
 * path and a plain os::write_file. Errors name the target rather than the temporary file, since
 * that is the path the caller knows.
 */
#include "host/plugins/replace_file.h"

#include <string>

namespace oradel::host {

namespace fs = std::filesystem;

namespace {

std::string failure(const char* what, const fs::path& path, const std::string& error) {
    return std::string("failed to ") + what + " at path: " + path.string() + " with error: " + error;
}

}  // namespace

Result<StagedReplacement> StagedReplacement::stage(const fs::path& target, std::string_view bytes, unsigned mode) {
    // Hidden and not named like a document, so no listing shows it.
    auto file = os::FileReplacement::begin(target, "." + target.filename().string() + ".", ".saving");
    if (!file) return fail(failure("create temporary file", target, file.error()));
    if (auto wrote = file.value().write(bytes); !wrote) return fail(failure("write file", target, wrote.error()));
    if (auto done = file.value().finish(mode); !done) return fail(failure("write file", target, done.error()));
    return StagedReplacement(target, std::move(file).value());
}

Result<void> StagedReplacement::commit() {
    if (auto done = file_.commit(); !done) return fail(failure("write file", target_, done.error()));
    return {};
}

Result<void> replace_text_file(const fs::path& path, std::string_view bytes, const os::WriteOptions& options) {
    // Appending and create-new do not replace an existing whole text, so they skip staging.
    if (options.append || options.create_new) return os::write_file(path, bytes, options);
    // An empty result means the path cannot be replaced by renaming, and the plain write decides
    // the outcome. Once staging has begun, a failure is returned and no plain write is tried.
    auto target = os::replaceable_file(path);
    if (!target) return os::write_file(path, bytes, options);
    auto staged = StagedReplacement::stage(target->file, bytes, target->mode);
    if (!staged) return fail(staged.error());
    // Keep the group where we may; a group we are not in falls back to ours.
    staged.value().try_keep_group(target->group);
    return staged.value().commit();
}

}  // namespace oradel::host
