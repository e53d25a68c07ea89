#pragma once
// The session slot and the session it holds. Lock order: the slot first, then
// the session's writer or master, never both of those at once.

#include <memory>
#include <optional>

#include "pty/exit_sent.h"
#include "pty/output_flow.h"
#include "pty/poisonable.h"
#include "pty/pseudo_terminal.h"
#include "pty/pty.h"
#include "pty/pty_input.h"

namespace oradel::pty {

struct PtySession {
    std::shared_ptr<Poisonable<PtyInput>> writer;
    std::shared_ptr<Poisonable<std::shared_ptr<PseudoTerminal>>> master;
    std::shared_ptr<PseudoTerminal> killer;
    // Shared with the session's reader, which it paces.
    std::shared_ptr<OutputFlow> flow;
    std::shared_ptr<ExitSent> exit_sent;

    PtySession(std::shared_ptr<PseudoTerminal> terminal, std::shared_ptr<OutputFlow> flow,
               std::shared_ptr<ExitSent> exit_sent);
    PtySession(PtySession&&) noexcept = default;
    PtySession& operator=(PtySession&&) = delete;
    // Releasing a session closes its terminal, which ends its reader's output.
    ~PtySession();
};

class PtyState {
public:
    std::shared_ptr<Poisonable<std::optional<PtySession>>> session =
        std::make_shared<Poisonable<std::optional<PtySession>>>();
};

}  // namespace oradel::pty
