#include "os/open_address.h"

#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "os/posix/spawn.h"

namespace oradel::os {

Result<void> open_with_system_handler(const std::string& address) {
    // The opener gets none of our descriptors (the endpoint's sockets among them).
    Spawn spawn(/*new_session=*/false);
    pid_t pid = 0;
    const int err = spawn.start({"xdg-open", address}, std::nullopt, nullptr, pid);
    if (err != 0) return fail(os_error_text(err));
    // Reaped in the background so no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return {};
}

}  // namespace oradel::os
