/*
 * Reads minisign public keys and signatures, given as file text or as its base64 form, and
 * verifies a file against them with libsodium. The parsers only check the layout and copy
 * fixed-size fields; a parsed signature proves nothing, and its trusted comment should not be
 * relied on, until verify_minisign_file has succeeded. That function compares key ids, then checks
 * the signature over the file, then the one over the trusted comment, and stops at the first
 * failure.
 */
#include "host/plugins/minisign.h"

#include <cstring>
#include <vector>

#include <sodium.h>

#include "os/file_access.h"

namespace oradel::host {

namespace {

bool sodium_ready() {
    // sodium_init returns 1 when the library was already started, so only a negative result is a
    // failure. The static runs it once and keeps the answer.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool base64_decode(std::string_view text, std::vector<std::uint8_t>& out) {
    // Decoding never yields more bytes than it reads characters, so the text's size is enough
    // room; the real length is set at the end. Stopping before the end of the text counts as
    // failure, so trailing foreign characters are rejected.
    out.assign(text.size(), 0);
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \r\n\t", &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return false;
    out.resize(length);
    return true;
}

// A final line break adds no empty line, but blank lines in between are kept, since the signature
// parser goes by position: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto nl = text.find('\n', start);
        auto line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// The text of a minisign file given either as is or in base64.
std::string file_text(std::string_view text) {
    if (text.rfind("untrusted comment:", 0) == 0) return std::string(text);
    std::vector<std::uint8_t> decoded;
    if (base64_decode(text, decoded)) return std::string(decoded.begin(), decoded.end());
    return std::string(text);
}

// The exact size check is what lets the parsers copy fields at fixed offsets without further
// tests.
Result<std::vector<std::uint8_t>> decoded_line(const std::string& line, std::size_t size, const char* what) {
    std::vector<std::uint8_t> bytes;
    if (!base64_decode(line, bytes) || bytes.size() != size) return fail(std::string("invalid ") + what);
    return bytes;
}

}  // namespace

std::string key_id_text(const std::array<std::uint8_t, 8>& id) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    // The id is stored with its least significant byte first, so it is read from the end. A last
    // byte of 0xE7 gives 14 and 7, and the text begins with "E7".
    for (int i = 7; i >= 0; --i) {
        text += digits[id[i] >> 4];
        text += digits[id[i] & 15];
    }
    return text;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text) {
    std::string key_line;
    for (const auto& line : lines_of(file_text(text)))
        if (!line.empty() && line.rfind("untrusted comment:", 0) != 0) {
            key_line = line;
            break;
        }
    // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key. If no key line was
    // found, the empty text fails this size check.
    auto bytes = decoded_line(key_line, 42, "update public key");
    if (!bytes) return fail(bytes.error());
    const auto& b = bytes.value();
    if (b[0] != 'E' || b[1] != 'd') return fail("invalid update public key: unknown algorithm");
    MinisignPublicKey key;
    std::memcpy(key.key_id.data(), b.data() + 2, 8);
    std::memcpy(key.key.data(), b.data() + 10, 32);
    return key;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view text) {
    auto lines = lines_of(file_text(text));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.size() != 4 || lines[0].rfind("untrusted comment:", 0) != 0 ||
        lines[2].rfind("trusted comment: ", 0) != 0)
        return fail("invalid update signature: not a minisign signature");
    // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature. The case of the
    // second letter then selects the form: "ED" signs a digest, "Ed" the file's own bytes.
    auto sig = decoded_line(lines[1], 74, "update signature");
    if (!sig) return fail(sig.error());
    auto global = decoded_line(lines[3], 64, "update signature: bad trusted comment signature");
    if (!global) return fail(global.error());
    const auto& s = sig.value();
    MinisignSignature out;
    if (s[0] == 'E' && s[1] == 'D')
        out.prehashed = true;
    else if (s[0] == 'E' && s[1] == 'd')
        out.prehashed = false;
    else
        return fail("invalid update signature: unknown algorithm");
    std::memcpy(out.key_id.data(), s.data() + 2, 8);
    std::memcpy(out.signature.data(), s.data() + 10, 64);
    // Kept without its prefix, because the global signature covers only the text after it.
    out.trusted_comment = lines[2].substr(std::strlen("trusted comment: "));
    std::memcpy(out.global_signature.data(), global.value().data(), 64);
    return out;
}

Result<void> verify_minisign_file(const MinisignPublicKey& key, const MinisignSignature& signature,
                                  const std::filesystem::path& file) {
    if (!sodium_ready()) return fail("the signature library could not start");
    // The id is only a label that allows a clearer message than a failed signature would; the
    // proof comes from the checks below.
    if (key.key_id != signature.key_id)
        return fail("the update is signed with another key (key id " + key_id_text(signature.key_id) + ", expected " +
                    key_id_text(key.key_id) + ")");

    crypto_generichash_state hash;
    crypto_generichash_init(&hash, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<std::uint8_t> whole;  // the legacy form signs the file itself
    // The digest is built chunk by chunk, so a large file needs little memory. The legacy form has
    // to hold the entire file, as libsodium verifies one contiguous message.
    auto read = os::read_file_chunks(file, [&](const std::uint8_t* bytes, std::size_t size) {
        if (signature.prehashed)
            crypto_generichash_update(&hash, bytes, size);
        else
            whole.insert(whole.end(), bytes, bytes + size);
    });
    // Must come before the digest is finished: after a failed read it would cover only part of the
    // file.
    if (!read) return fail("cannot read the downloaded update: " + read.error());

    int rc;
    if (signature.prehashed) {
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
        crypto_generichash_final(&hash, digest.data(), digest.size());
        rc = crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), key.key.data());
    } else {
        rc = crypto_sign_verify_detached(signature.signature.data(), whole.data(), whole.size(), key.key.data());
    }
    if (rc != 0) return fail("the update's signature does not match the downloaded file");

    // The global signature covers the 64 signature bytes followed by the comment, so a 20-byte
    // comment makes an 84-byte message. This ties the comment to this very signature: one taken
    // from another release fails.
    std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
    global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(), key.key.data()) !=
        0)
        return fail("the update's signature has an altered trusted comment");
    return {};
}

}  // namespace oradel::host
