#pragma once
// Replacing a document's whole text without ever truncating it: the text goes
// to a hidden temporary file beside it, reaches the disk, and is renamed over
// the document with the document's mode. A symlinked document is replaced at
// its target. Where that cannot be done safely it writes in place as before:
// a document we may not write fails as before, a folder we may not write in
// gets the document written in place.

#include <filesystem>
#include <string_view>

#include "os/file_access.h"
#include "base/result.h"
#include "os/replace_file.h"

namespace oradel::host {

Result<void> replace_text_file(const std::filesystem::path& path, std::string_view bytes,
                               const os::WriteOptions& options);

// The steps, apart so that a failure between them can be tested; the temporary
// file goes when a staged replacement ends uncommitted.
class StagedReplacement {
public:
    // Writes the bytes to a temporary file beside target and flushes them to disk.
    static Result<StagedReplacement> stage(const std::filesystem::path& target, std::string_view bytes, unsigned mode);
    const std::filesystem::path& temp_path() const { return file_.temp_path(); }
    void try_keep_group(std::uint32_t group) { file_.try_keep_group(group); }
    // Renames the temporary file over the target.
    Result<void> commit();

private:
    StagedReplacement(std::filesystem::path target, os::FileReplacement file)
        : target_(std::move(target)), file_(std::move(file)) {}
    std::filesystem::path target_;
    os::FileReplacement file_;
};

}  // namespace oradel::host
