#pragma once
// The user's interactive shell, which terminals start by default.

#include <string>

namespace oradel::os {

// $SHELL when it names an executable file, else /bin/bash, else /bin/sh.
std::string login_shell();

}  // namespace oradel::os
