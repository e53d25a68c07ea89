#pragma once

namespace oradel {

// Starts the program and runs it until it exits; never returns.
[[noreturn]] void run(int argc, char** argv);

}  // namespace oradel
