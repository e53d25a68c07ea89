#include "host/external_open.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <thread>

#include "base/spawn.h"

namespace oradel::host {

bool openable_externally(const std::string& url) {
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("mailto:");
}

Result<void> open_externally(const std::string& url) {
    if (!openable_externally(url)) return fail("refusing to open " + url);
    // The opener gets none of our descriptors (the endpoint's sockets among them).
    base::Spawn spawn(/*new_session=*/false);
    pid_t pid = 0;
    const int err = spawn.start({"xdg-open", url}, std::nullopt, nullptr, pid);
    if (err != 0) return fail(os_error_text(err));
    // Reaped in the background so no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

}  // namespace oradel::host
