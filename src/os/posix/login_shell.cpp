/*
 * Picks $SHELL if it names an executable regular file, then /bin/bash, and otherwise returns
 * /bin/sh unchecked, so the result is never empty.
 */
#include "os/login_shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace oradel::os {

namespace {

bool is_executable_file(const char* path) {
    struct stat st {};
    return path && *path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && ::access(path, X_OK) == 0;
}

}  // namespace

std::string login_shell() {
    if (const char* shell = std::getenv("SHELL"); is_executable_file(shell)) return shell;
    if (is_executable_file("/bin/bash")) return "/bin/bash";
    return "/bin/sh";
}

}  // namespace oradel::os
