/*
 * Runs the single terminal session behind the page's commands. pty_start launches the program and
 * gives its terminal, flow and exit mark to a detached reader thread, which sends the output and
 * then the exit event. The commands reach the same terminal through the slot in PtyState, under
 * its lock. Ending a session waits for the reader's exit mark with that lock held, which works
 * because the reader never takes it.
 */
#include <cerrno>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "host/app.h"
#include "os/login_shell.h"
#include "pty/program_choice.h"
#include "pty/pty.h"
#include "pty/pty_state.h"
#include "base/utf8.h"

namespace oradel::pty {

namespace {

constexpr std::size_t kReadSize = 4096;
// Output already waiting is sent as one event of up to this many bytes.
constexpr std::size_t kEventSize = 64 * 1024;
// A closed terminal wakes its reader at once; this only bounds a stuck one.
constexpr auto kExitSentWait = std::chrono::seconds(5);

// Owns the session's output. Never takes a lock of the slot and never waits
// on the main thread: emit only queues. While the page is behind, it stops
// reading, and the full terminal pauses the program.
void pty_reader(host::App& app, std::shared_ptr<PseudoTerminal> terminal, std::shared_ptr<OutputFlow> flow,
                std::shared_ptr<ExitSent> exit_sent) {
    // Lives across the reads, so a character split between two of them can be completed by the
    // second.
    base::Utf8StreamDecoder decoder;
    std::string text;
    bool read_to_end = true;
    // Counts the units before emitting, so the page cannot acknowledge output that is not counted
    // yet. A chunk holding just the start of a character gives empty text and no event.
    const auto send = [&] {
        if (text.empty()) return;
        flow->sent(utf16_length(text));
        app.emit("pty:data", text);
    };
    try {
        std::vector<char> buffer(kEventSize);
        for (;;) {
            if (!flow->wait_for_room()) break;
            auto count = terminal->read(buffer.data(), kReadSize);
            if (!count || count.value() == 0) break;
            std::size_t filled = count.value();
            // Gathers what is already waiting, so that a burst makes fewer events: after a first
            // read of 4096 bytes there is room for 61440 more. An error here still lets the
            // gathered bytes go out.
            while (filled < buffer.size()) {
                auto more = terminal->read_ready(buffer.data() + filled, buffer.size() - filled);
                if (!more || more.value() == 0) break;
                filled += more.value();
            }
            text.clear();
            decoder.decode(std::string_view(buffer.data(), filled), text);
            send();
        }
        // text still holds the last event; without clearing it, that output would be sent twice.
        text.clear();
        decoder.finish(text);
        send();
    } catch (const std::exception&) {
        read_to_end = false;  // out of memory for an event
    }
    // Has its own try so that the mark below is reached even when this emit throws; otherwise
    // end_session would sit out its whole wait.
    try {
        app.emit("pty:exit", nullptr);
    } catch (const std::exception&) {}
    exit_sent->mark();
    // Nobody reads this program's output any more, so it must not live on.
    if (!read_to_end) terminal->terminate();
    // Comes after the mark because collecting the program can take the hang-up grace, which
    // end_session need not wait for.
    terminal->reap();
}

// The caller holds the slot's lock. Resetting the slot destroys the session, whose destructor
// closes the terminal and so wakes the reader; exit_sent is copied first because the wait outlives
// the session.
void end_session(std::optional<PtySession>& slot) {
    if (!slot) return;
    slot->killer->terminate();
    const auto exit_sent = slot->exit_sent;
    slot.reset();
    exit_sent->wait(kExitSentWait);
}

std::vector<std::pair<std::string, std::string>> terminal_environment(
    const std::optional<std::map<std::string, std::string>>& extra) {
    std::vector<std::pair<std::string, std::string>> env{{"TERM", "xterm-256color"}};
    // Later entries win, so a TERM given by the caller replaces the default.
    if (extra) env.insert(env.end(), extra->begin(), extra->end());
    return env;
}

// An exception that escapes a command has already poisoned any lock it
// unwound through; the caller gets its text.
template <class Body>
Result<void> guarded(Body body) {
    try {
        return body();
    } catch (const std::exception& e) { return fail(e.what()); }
}

}  // namespace

// Members are initialised in declaration order, so the move into killer comes after writer and
// master have taken their copies.
PtySession::PtySession(std::shared_ptr<PseudoTerminal> terminal, std::shared_ptr<OutputFlow> output_flow,
                       std::shared_ptr<ExitSent> reader_exit_sent)
    : writer(std::make_shared<Poisonable<PtyInput>>(terminal)),
      master(std::make_shared<Poisonable<std::shared_ptr<PseudoTerminal>>>(terminal)),
      killer(std::move(terminal)),
      flow(std::move(output_flow)),
      exit_sent(std::move(reader_exit_sent)) {}

// The reader may be waiting for room or for output, so both are closed. A moved-from session has
// null pointers and closes nothing.
PtySession::~PtySession() {
    if (flow) flow->close();
    if (killer) killer->close();
}

std::shared_ptr<PtyState> new_pty_state() { return std::make_shared<PtyState>(); }

Result<void> pty_start(host::App& app, PtyState& state, PtyStartArgs args) {
    return guarded([&]() -> Result<void> {
        {
            // The old program is ended before the new one starts; the block then releases the lock
            // for the launch.
            auto slot = state.session->lock();
            if (!slot) return fail(slot.error());
            end_session(*slot.value());
        }

        ProgramLaunch launch = program_for_tool(args.shell, args.claude_args, os::login_shell());
        launch.cwd = args.cwd;
        launch.env = terminal_environment(args.env);
        auto started = start_on_pseudo_terminal(launch, TerminalSize{args.rows, args.cols});
        if (!started) return fail(started.error());
        std::shared_ptr<PseudoTerminal> terminal = std::move(started).value();

        auto flow = std::make_shared<OutputFlow>();
        auto exit_sent = std::make_shared<ExitSent>();
        try {
            // The thread shares ownership of the terminal, flow and exit mark but holds app by
            // reference, so app must outlive it.
            std::thread(pty_reader, std::ref(app), terminal, flow, exit_sent).detach();
        } catch (const std::system_error& e) {
            // Without a reader nobody would see the end: end the program now.
            terminal->terminate();
            terminal->close();
            terminal->reap();
            return fail(os_error_text(e.code().value()));
        }

        // Owns the terminal from here: if the slot cannot be locked, its destructor closes the
        // terminal and the reader finishes.
        PtySession session(std::move(terminal), std::move(flow), std::move(exit_sent));
        auto slot = state.session->lock();
        if (!slot) return fail(slot.error());
        // Another start may have filled the slot while it was unlocked; its session is ended
        // before this one goes in.
        end_session(*slot.value());
        slot.value()->emplace(std::move(session));
        return {};
    });
}

Result<void> pty_write(PtyState& state, std::string_view data) {
    return guarded([&]() -> Result<void> {
        auto slot = state.session->lock();
        if (!slot) return fail(slot.error());
        if (!*slot.value()) return {};
        auto writer = (*slot.value())->writer->lock();
        if (!writer) return fail(writer.error());
        return writer.value()->write(data);
    });
}

Result<void> pty_resize(PtyState& state, std::uint16_t cols, std::uint16_t rows) {
    return guarded([&]() -> Result<void> {
        auto slot = state.session->lock();
        if (!slot) return fail(slot.error());
        if (!*slot.value()) return {};
        auto master = (*slot.value())->master->lock();
        if (!master) return fail(master.error());
        // TerminalSize takes rows first: cols 80 and rows 24 become {24, 80}.
        return (*master.value())->resize(TerminalSize{rows, cols});
    });
}

Result<void> pty_ack(PtyState& state, std::size_t units) {
    return guarded([&]() -> Result<void> {
        auto slot = state.session->lock();
        if (!slot) return fail(slot.error());
        if (*slot.value()) (*slot.value())->flow->acknowledged(units);
        return {};
    });
}

Result<std::vector<std::string>> pty_other_programs(PtyState& state) {
    try {
        std::shared_ptr<PseudoTerminal> terminal;
        {
            auto slot = state.session->lock();
            if (!slot) return fail(slot.error());
            if (!*slot.value()) return std::vector<std::string>{};
            // Copying the pointer keeps the terminal alive and lets the query run without holding
            // up other commands.
            terminal = (*slot.value())->killer;
        }
        return terminal->other_programs();
    } catch (const std::exception& e) { return fail(e.what()); }
}

std::string default_shell_name() {
    const std::string shell = os::login_shell();
    // In "/bin/bash" the last slash is at 4, so the name starts at 5. Without a slash, npos + 1
    // wraps to 0 and the whole string is kept.
    return shell.substr(shell.find_last_of('/') + 1);
}

Result<void> pty_kill(PtyState& state) {
    return guarded([&]() -> Result<void> {
        auto slot = state.session->lock();
        if (!slot) return fail(slot.error());
        end_session(*slot.value());
        return {};
    });
}

void pty_end_before_exit(PtyState& state) {
    std::shared_ptr<PseudoTerminal> terminal;
    (void)guarded([&]() -> Result<void> {
        auto slot = state.session->lock();
        if (!slot) return fail(slot.error());
        // Taken before end_session destroys the session, so the terminal can still be reaped
        // below.
        if (*slot.value()) terminal = (*slot.value())->killer;
        end_session(*slot.value());
        return {};
    });
    // The same wait the session's reader does after the end of output.
    if (terminal) terminal->reap();
}

}  // namespace oradel::pty
