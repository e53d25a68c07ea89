#pragma once
// SIGINT and SIGTERM turned into a readable descriptor, so the event loop can
// end through the same clean exit as closing the window.

namespace oradel::os {

// Installs the handlers (once) and returns the read end of a close-on-exec,
// non-blocking pipe that becomes readable when either signal arrives.
int exit_signal_fd();

// Empties the pipe; returns the last signal number read, or 0.
int drain_exit_signals(int fd);

}  // namespace oradel::os
