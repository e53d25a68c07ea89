#pragma once
// The platform's pseudo-terminal: one program running on a terminal of ours.
// The POSIX backend lives in posix_pseudo_terminal.cpp.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace oradel::pty {

struct TerminalSize {
    std::uint16_t rows = 24;
    std::uint16_t cols = 80;
};

struct ProgramLaunch {
    std::string program;            // an absolute path, or a name looked up in PATH
    std::vector<std::string> args;  // the arguments after the program name
    std::string cwd;
    // Set on top of the process environment, later entries winning.
    std::vector<std::pair<std::string, std::string>> env;
};

enum class Writable { ready, hung_up, closed };

class PseudoTerminal {
public:
    virtual ~PseudoTerminal() = default;

    // Waits for output; 0 at the end of output: the program side has closed,
    // or close() was called.
    virtual Result<std::size_t> read(char* buffer, std::size_t size) = 0;
    // Reads only what output is there now, without waiting; 0 when none is
    // (the end of output is left for read() to see).
    virtual Result<std::size_t> read_ready(char* buffer, std::size_t size) {
        (void)buffer;
        (void)size;
        return std::size_t{0};
    }
    // Writes as much input as the terminal takes now, without waiting.
    virtual Result<std::size_t> write_some(std::string_view data) = 0;
    // Waits until write_some can make progress, the program side hangs up or
    // the terminal is closed.
    virtual Writable wait_writable() = 0;
    virtual Result<void> resize(TerminalSize size) = 0;
    // The names of the programs running on this terminal besides the one
    // started on it, the foreground one first: empty while that program (a
    // shell at its prompt) runs alone.
    virtual std::vector<std::string> other_programs() { return {}; }
    // Hangs up the program and everything it started on this terminal.
    virtual void terminate() = 0;
    // Ends the output that read() sees and every wait; cannot be undone.
    virtual void close() = 0;
    // After the end of output: waits until the program is gone and collected.
    // A closed or terminated session gets a short grace, then its survivors
    // are killed outright.
    virtual void reap() = 0;
};

// Opens a pseudo-terminal of the given size and starts the program on it as
// the leader of its own session, the terminal being its controlling terminal.
Result<std::shared_ptr<PseudoTerminal>> start_on_pseudo_terminal(const ProgramLaunch& launch, TerminalSize size);

}  // namespace oradel::pty
