#include "host/plugins/updater.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/plugins/http_fetch.h"
#include "host/plugins/minisign.h"
#include "host/plugins/semantic_version.h"
#include "lib/support/http_status.h"

namespace oradel::host {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxDescription = 1 << 20;
constexpr std::uint64_t kMaxDownload = std::uint64_t(1) << 30;

Result<std::string> string_field(const nlohmann::json& object, const char* key, const char* where) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return fail(std::string("invalid release description: ") + where + " has no text field `" + key + "`");
    return it->get<std::string>();
}

std::optional<std::string> optional_text(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The temporary file beside the program; removed unless it was renamed into place.
class StagedFile {
public:
    static Result<StagedFile> create(const fs::path& target) {
        std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
        int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) return fail("cannot write the update beside the program: " + os_error_text(errno));
        return StagedFile(fd, pattern);
    }
    StagedFile(StagedFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)), kept_(other.kept_) {
        other.fd_ = -1;
        other.kept_ = true;
    }
    ~StagedFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) ::unlink(path_.c_str());
    }
    int fd() const { return fd_; }
    const fs::path& path() const { return path_; }

    std::optional<std::string> write(const char* data, std::size_t size) {
        while (size > 0) {
            ssize_t wrote = ::write(fd_, data, size);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote < 0) return "cannot write the update beside the program: " + os_error_text(errno);
            data += wrote;
            size -= static_cast<std::size_t>(wrote);
        }
        return std::nullopt;
    }

    // Gives the file the program's mode, makes it durable and renames it over target.
    Result<void> install_over(const fs::path& target, mode_t mode) {
        if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0)
            return fail("cannot prepare the update: " + os_error_text(errno));
        int rc = ::close(fd_);
        fd_ = -1;
        if (rc != 0) return fail("cannot prepare the update: " + os_error_text(errno));
        if (::rename(path_.c_str(), target.c_str()) != 0)
            return fail("cannot replace the program: " + os_error_text(errno));
        kept_ = true;
        if (int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return {};
    }

private:
    StagedFile(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    fs::path path_;
    bool kept_ = false;
};

}  // namespace

Result<std::optional<AvailableUpdate>> read_release(long status, const std::string& body,
                                                    const std::string& current_version) {
    if (status == 204) return std::optional<AvailableUpdate>();
    if (status < 200 || status > 299) return fail("the update server answered status " + support::status_text(status));
    nlohmann::json raw = nlohmann::json::parse(body, nullptr, false);
    if (raw.is_discarded()) return fail("invalid release description: not JSON");
    if (!raw.is_object()) return fail("invalid release description: not a JSON object");
    auto version_text = string_field(raw, "version", "the release");
    if (!version_text) return fail(version_text.error());
    auto offered = parse_semantic_version(version_text.value());
    if (!offered) return fail("invalid release description: version " + version_text.value() + " is not a semantic version");
    auto current = parse_semantic_version(current_version);
    if (!current) return fail("the running version " + current_version + " is not a semantic version");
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
    update.raw = std::move(raw);
    return std::optional<AvailableUpdate>(std::move(update));
}

Result<std::optional<AvailableUpdate>> check_for_update(const UpdaterSettings& settings) {
    if (auto ok = check_update_url(settings.endpoint); !ok) return fail(ok.error());
    auto answer = fetch_text(settings.endpoint, std::chrono::seconds(60), kMaxDescription);
    if (!answer) return fail(answer.error());
    return read_release(answer.value().status, answer.value().body, settings.current_version);
}

Result<void> download_and_install(const UpdaterSettings& settings, const AvailableUpdate& update,
                                  const InstallProgress& progress) {
    // Everything that can be checked before the download is checked first.
    auto offered = parse_semantic_version(update.version);
    auto current = parse_semantic_version(settings.current_version);
    if (!offered || !current || compare_versions(*offered, *current) <= 0)
        return fail("version " + update.version + " is not newer than " + settings.current_version);
    if (auto ok = check_update_url(update.url); !ok) return fail(ok.error());
    auto key = parse_minisign_public_key(settings.pubkey);
    if (!key) return fail(key.error());
    auto signature = parse_minisign_signature(update.signature);
    if (!signature) return fail(signature.error());
    if (signature.value().key_id != key.value().key_id)
        return fail("the update is signed with another key (key id " + key_id_text(signature.value().key_id) +
                    ", expected " + key_id_text(key.value().key_id) + ")");

    // A program started through a link is replaced where the link points.
    std::error_code ec;
    fs::path target = fs::canonical(settings.program_path, ec);
    if (ec) return fail("cannot find the program file " + settings.program_path.string() + ": " + ec.message());
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return fail("cannot read the program file: " + os_error_text(errno));

    auto staged = StagedFile::create(target);
    if (!staged) return fail(staged.error());
    std::uint64_t received = 0;
    DownloadHandlers handlers{
        .started = progress.started,
        .chunk = [&](const char* data, std::size_t size) -> std::optional<std::string> {
            received += size;
            if (received > kMaxDownload) return "the update is larger than 1 GiB";
            if (auto problem = staged.value().write(data, size)) return problem;
            if (progress.chunk) progress.chunk(size);
            return std::nullopt;
        }};
    if (auto done = download(update.url, handlers); !done) return fail("download failed: " + done.error());
    if (progress.finished) progress.finished();

    if (auto verified = verify_minisign_file(key.value(), signature.value(), staged.value().path()); !verified)
        return fail(verified.error());
    return staged.value().install_over(target, st.st_mode & 07777);
}

}  // namespace oradel::host
