/*
 * Makes keys and signatures by running the minisign command through the shell and reading back the
 * files it writes. A MinisignKey creates its pair on construction, after which sign() can be
 * called repeatedly for different files.
 */
#pragma once
// Keys and signatures made by Debian's minisign for the tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <sodium.h>

namespace oradel::testing {

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_file(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string base64(const std::string& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // The encoded length counts a terminating zero, which is cut off here: 3 bytes need 5 places
    // and leave 4 characters.
    out.resize(out.size() - 1);
    return out;
}

// With empty input, a prompt meets end of file instead of hanging the test. A non-zero exit status
// throws.
inline void run_quietly(const std::string& command) {
    if (std::system((command + " </dev/null >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

// One key pair in a folder of its own.
class MinisignKey {
public:
    explicit MinisignKey(std::filesystem::path dir) : dir_(std::move(dir)) {
        std::filesystem::create_directories(dir_);
        // -W makes a key without a password, so that sign() can use it unattended.
        run_quietly("minisign -G -W -p '" + pub().string() + "' -s '" + sec().string() + "'");
    }
    // The configuration's form: base64 of the public-key file.
    std::string pubkey() const { return base64(read_file(pub())); }

    // The release description's form: base64 of the .minisig file.
    std::string sign(const std::filesystem::path& file, bool legacy = false,
                     const std::string& trusted_comment = "timestamp:1765000000\tfile:oradel") const {
        // Signing the same file again reuses this path. Callers get the text itself, so an earlier
        // result stays usable.
        auto sig = file.string() + ".minisig";
        run_quietly(std::string("minisign -S ") + (legacy ? "-l " : "") + "-s '" + sec().string() + "' -m '" +
                    file.string() + "' -x '" + sig + "' -t '" + trusted_comment + "'");
        return base64(read_file(sig));
    }

private:
    std::filesystem::path pub() const { return dir_ / "key.pub"; }
    std::filesystem::path sec() const { return dir_ / "key.sec"; }
    std::filesystem::path dir_;
};

}  // namespace oradel::testing
