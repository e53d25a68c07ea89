#pragma once
// minisign signatures (Ed25519): the public key of the built-in configuration
// and the signature that comes with each release.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace oradel::host {

struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
    bool prehashed = true;  // "ED": the signature covers the file's BLAKE2b-512 digest
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};
};

// The base64 form of a public-key file (or the file's text, or its key line).
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text);
// The base64 form of a .minisig file, or the file's text.
Result<MinisignSignature> parse_minisign_signature(std::string_view text);

// Checks the key id, the file's signature and the trusted comment's signature.
Result<void> verify_minisign_file(const MinisignPublicKey& key, const MinisignSignature& signature,
                                  const std::filesystem::path& file);

// The key id as minisign prints it (hexadecimal, most significant byte first).
std::string key_id_text(const std::array<std::uint8_t, 8>& id);

}  // namespace oradel::host
