#pragma once
// Replacing a document's whole text without ever truncating it: the text goes
// to a hidden temporary file beside it, reaches the disk, and is renamed over
// the document with the document's mode. A symlinked document is replaced at
// its target. Where that cannot be done safely it writes in place as before:
// a document we may not write fails as before, a folder we may not write in
// gets the document written in place.

#include <filesystem>
#include <string_view>

#include "host/plugins/fs_ops.h"
#include "lib/result.h"

namespace oradel::host {

Result<void> replace_text_file(const std::filesystem::path& path, std::string_view bytes, const WriteOptions& options);

// The steps, apart so that a failure between them can be tested.
class StagedReplacement {
public:
    // Writes the bytes to a temporary file beside target and flushes them to disk.
    static Result<StagedReplacement> stage(const std::filesystem::path& target, std::string_view bytes, unsigned mode);
    StagedReplacement(StagedReplacement&& other) noexcept;
    StagedReplacement& operator=(StagedReplacement&&) = delete;
    ~StagedReplacement();  // removes the temporary file unless committed

    const std::filesystem::path& temp_path() const { return temp_; }
    // Renames the temporary file over the target.
    Result<void> commit();

private:
    StagedReplacement(std::filesystem::path target, std::filesystem::path temp)
        : target_(std::move(target)), temp_(std::move(temp)) {}
    std::filesystem::path target_;
    std::filesystem::path temp_;
};

}  // namespace oradel::host
