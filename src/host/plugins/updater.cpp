/*
 * Finds a newer release and installs it over the running program's file. check_for_update fetches
 * the description and read_release turns it into an AvailableUpdate, or into nothing when no newer
 * version is offered. download_and_install later takes that value, streams the download into a
 * temporary file beside the program, verifies its signature and only then commits it. Failures
 * travel back as error texts, so "no update" and "the check failed" stay distinct results.
 */
#include "host/plugins/updater.h"

#include "host/plugins/http_fetch.h"
#include "host/plugins/minisign.h"
#include "host/plugins/semantic_version.h"
#include "lib/support/http_status.h"
#include "os/replace_file.h"

namespace oradel::host {

namespace fs = std::filesystem;

namespace {

// The size limit handed to fetch_text for the release description, 1 MiB.
constexpr std::size_t kMaxDescription = 1 << 20;
constexpr std::uint64_t kMaxDownload = std::uint64_t(1) << 30;

// Treats a missing field and a field of another type alike. The where text serves only the error
// message, naming the release or the platform entry.
Result<std::string> string_field(const nlohmann::json& object, const char* key, const char* where) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return fail(std::string("invalid release description: ") + where + " has no text field `" + key + "`");
    return it->get<std::string>();
}

// A value of the wrong type counts as absent, so a malformed date or note does not block an
// update.
std::optional<std::string> optional_text(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

// Separates three outcomes: an error, a success holding nothing, and a success holding a release.
// The checks run from the outside in, and the first one that fails gives the error text.
Result<std::optional<AvailableUpdate>> read_release(long status, const std::string& body,
                                                    const std::string& current_version) {
    // This must come before the range test: 204 lies within 200 to 299 but carries no body, so it
    // would otherwise fail as invalid JSON.
    if (status == 204) return std::optional<AvailableUpdate>();
    if (status < 200 || status > 299) return fail("the update server answered status " + support::status_text(status));
    // With exceptions turned off, bad JSON gives a discarded value, which the next line turns into
    // an ordinary error.
    nlohmann::json raw = nlohmann::json::parse(body, nullptr, false);
    if (raw.is_discarded()) return fail("invalid release description: not JSON");
    if (!raw.is_object()) return fail("invalid release description: not a JSON object");
    auto version_text = string_field(raw, "version", "the release");
    if (!version_text) return fail(version_text.error());
    auto offered = parse_semantic_version(version_text.value());
    if (!offered)
        return fail("invalid release description: version " + version_text.value() + " is not a semantic version");
    auto current = parse_semantic_version(current_version);
    if (!current) return fail("the running version " + current_version + " is not a semantic version");
    // Equal and older versions end here, before the platforms are read. A description of the
    // current release therefore gives "no update" even if it lacks a download for this platform.
    if (compare_versions(*offered, *current) <= 0) return std::optional<AvailableUpdate>();

    auto platforms = raw.find("platforms");
    if (platforms == raw.end() || !platforms->is_object())
        return fail("invalid release description: no `platforms` object");
    auto platform = platforms->find(kUpdateTarget);
    if (platform == platforms->end() || !platform->is_object())
        return fail(std::string("the release has no download for the platform ") + kUpdateTarget);
    auto url = string_field(*platform, "url", kUpdateTarget);
    if (!url) return fail(url.error());
    auto signature = string_field(*platform, "signature", kUpdateTarget);
    if (!signature) return fail(signature.error());

    AvailableUpdate update;
    update.current_version = current_version;
    update.version = version_text.value();
    update.date = optional_text(raw, "pub_date");
    update.notes = optional_text(raw, "notes");
    update.url = std::move(url).value();
    update.signature = std::move(signature).value();
    // The move comes last because the date and notes above are still read from raw, and platform
    // points into it.
    update.raw = std::move(raw);
    return std::optional<AvailableUpdate>(std::move(update));
}

Result<std::optional<AvailableUpdate>> check_for_update(const UpdaterSettings& settings) {
    // The address is checked before any request is made.
    if (auto ok = check_update_url(settings.endpoint); !ok) return fail(ok.error());
    auto answer = fetch_text(settings.endpoint, std::chrono::seconds(60), kMaxDescription);
    if (!answer) return fail(answer.error());
    return read_release(answer.value().status, answer.value().body, settings.current_version);
}

// Runs in a fixed order: check versions, address and keys, resolve the program file, download,
// verify, finish, commit. Each step returns on failure, so commit is reached only after all the
// others have succeeded.
Result<void> download_and_install(const UpdaterSettings& settings, const AvailableUpdate& update,
                                  const InstallProgress& progress) {
    // Everything that can be checked before the download is checked first.
    auto offered = parse_semantic_version(update.version);
    auto current = parse_semantic_version(settings.current_version);
    // The version is compared again because this function takes any AvailableUpdate, not just one
    // that read_release has accepted. Text that does not parse is refused as not newer.
    if (!offered || !current || compare_versions(*offered, *current) <= 0)
        return fail("version " + update.version + " is not newer than " + settings.current_version);
    if (auto ok = check_update_url(update.url); !ok) return fail(ok.error());
    auto key = parse_minisign_public_key(settings.pubkey);
    if (!key) return fail(key.error());
    auto signature = parse_minisign_signature(update.signature);
    if (!signature) return fail(signature.error());
    // Comparing key ids now reports a wrong key before a download that could reach 1 GiB. It does
    // not replace the signature check below.
    if (signature.value().key_id != key.value().key_id)
        return fail("the update is signed with another key (key id " + key_id_text(signature.value().key_id) +
                    ", expected " + key_id_text(key.value().key_id) + ")");

    // A program started through a link is replaced where the link points.
    std::error_code ec;
    fs::path target = fs::canonical(settings.program_path, ec);
    if (ec) return fail("cannot find the program file " + settings.program_path.string() + ": " + ec.message());
    // The old file's permissions are read now and given to the new file in finish, so an
    // executable program stays executable.
    const auto mode = fs::status(target, ec).permissions();
    if (ec) return fail("cannot read the program file: " + os_error_text(ec.value()));

    // The new program goes to a temporary file beside the old one; removed unless it was renamed into place.
    auto staged = os::FileReplacement::begin(target, "." + target.filename().string() + ".update-", "");
    if (!staged) return fail("cannot write the update beside the program: " + staged.error());
    std::uint64_t received = 0;
    DownloadHandlers handlers{.started = progress.started,
                              .chunk = [&](const char* data, std::size_t size) -> std::optional<std::string> {
                                  // The total is raised and tested before the write, so the chunk
                                  // that crosses the limit never reaches the disk. Returned text
                                  // is the reason for failure, and nullopt means the chunk was
                                  // taken.
                                  received += size;
                                  if (received > kMaxDownload) return "the update is larger than 1 GiB";
                                  if (auto wrote = staged.value().write(std::string_view(data, size)); !wrote)
                                      return "cannot write the update beside the program: " + wrote.error();
                                  if (progress.chunk) progress.chunk(size);
                                  return std::nullopt;
                              }};
    if (auto done = download(update.url, handlers); !done) return fail("download failed: " + done.error());
    // This reports the end of the download only; verification or the replacement can still fail
    // after it.
    if (progress.finished) progress.finished();

    // The signature is checked on the temporary file, before finish and commit. Moving commit
    // above this would put an unverified file in the program's place.
    if (auto verified = verify_minisign_file(key.value(), signature.value(), staged.value().temp_path()); !verified)
        return fail(verified.error());
    if (auto done = staged.value().finish(static_cast<unsigned>(mode)); !done)
        return fail("cannot prepare the update: " + done.error());
    if (auto done = staged.value().commit(); !done) return fail("cannot replace the program: " + done.error());
    return {};
}

}  // namespace oradel::host
