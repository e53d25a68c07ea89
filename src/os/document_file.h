#pragma once
// The open document's file. A read answers the bytes with the version they
// are (file_version.h). A save names the version it replaces and replaces
// only that: checked right before the rename, or before writing in place.
// What must be written in place (a second name, someone else's file, a
// folder we may not write in, a new file) first goes whole to a recovery
// copy in the program's data folder, which goes once the file holds the text.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace oradel::os {

// The answer of a save that found another version (or, for a new file, a file).
inline constexpr const char* kFileChanged = "the file changed on disk: read it again";

struct DocumentBytes {
    std::string bytes;
    std::string version;  // of the bytes read, taken before reading them
};

// A regular file's bytes, whatever they are; the refusals of read_text_file.
Result<DocumentBytes> read_document_bytes(const std::filesystem::path& path);

// Removes the temporary files (".name.XXXXXX.saving") that saves of path left
// behind, that is, those no live save holds locked. Ours only.
void remove_stale_saves(const std::filesystem::path& path);

// The moments of a save, for tests that act or stop there.
enum class SaveStep {
    temp_written,  // by rename: the temporary file written, not yet flushed
    comparing,     // the new text flushed (temporary file or recovery copy); the version is compared next
    replaced,      // by rename: renamed over the file
    half_written,  // in place: half the new text written over the old
    written,       // in place: all of it, not yet flushed
    flushed,       // in place: flushed; the recovery copy is removed next
};

struct SaveOptions {
    std::optional<std::string> expected;  // the version replaced; none: the file must not exist
    std::filesystem::path recovery_folder;
    std::function<void(SaveStep)> step;
};

// Puts bytes into the file at path and answers the version this write made
// (from the written file itself, never a later look at the path). Fails with
// kFileChanged, replacing nothing, when the file is not the expected version
// (also: gone, or there when it should be new). Otherwise a failure is the
// reason in plain words: "the file is read-only", "the folder is read-only",
// "the disk is read-only", "no space left on the disk", "the folder does not
// exist", "permission denied", "a folder has that name", "the recovery copy
// could not be written: " + one of these, or else the system's text.
Result<std::string> save_document(const std::filesystem::path& path, std::string_view bytes,
                                  const SaveOptions& options);

// The text an interrupted in-place save of path was writing, if any.
Result<std::optional<std::string>> read_recovery_copy(const std::filesystem::path& folder,
                                                      const std::filesystem::path& path);
Result<void> discard_recovery_copy(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace oradel::os
