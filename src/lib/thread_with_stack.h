#pragma once
// Threads with a chosen stack size (std::thread cannot set one).

#include <cstddef>
#include <functional>

namespace oradel {

// Starts fn on a new thread with the given stack size. Returns false when the
// thread cannot be created. join: wait for it to finish; otherwise detach it.
bool run_thread_with_stack(std::size_t stack_bytes, bool join, std::function<void()> fn);

}  // namespace oradel
