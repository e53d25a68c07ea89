#pragma once
// Self-update: ask the update endpoint for the latest release, download it
// beside the program, verify its minisign signature against the built-in key
// and put it in place of the program file.
//
// The release description (JSON) at the endpoint:
//   {"version": "0.1.13", "notes": "...", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<base64 of the .minisig file>"}}}
// A 204 answer means there is no update.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace oradel::host {

inline constexpr const char* kUpdateTarget = "linux-x86_64";

struct UpdaterSettings {
    std::string endpoint;
    std::string pubkey;           // base64 of a minisign public-key file
    std::string current_version;  // the running program's version
    std::filesystem::path program_path;
};

struct AvailableUpdate {
    std::string current_version;
    std::string version;
    std::optional<std::string> date;
    std::optional<std::string> notes;
    std::string url;
    std::string signature;
    nlohmann::json raw;
};

// A strictly newer release, or nothing. Never offers an equal or older version.
Result<std::optional<AvailableUpdate>> check_for_update(const UpdaterSettings& settings);
// The answer of the endpoint read into a release (exposed for tests).
Result<std::optional<AvailableUpdate>> read_release(long status, const std::string& body,
                                                    const std::string& current_version);

struct InstallProgress {
    std::function<void(std::optional<std::uint64_t> total)> started;
    std::function<void(std::uint64_t chunk)> chunk;
    std::function<void()> finished;  // after the download, before verification
};

// Downloads, verifies and installs. Until the signature verifies nothing touches
// the program file; on any failure it stays byte for byte as it was.
Result<void> download_and_install(const UpdaterSettings& settings, const AvailableUpdate& update,
                                  const InstallProgress& progress);

}  // namespace oradel::host
