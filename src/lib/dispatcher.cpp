/*
 * Looks a page call up by name in a constant table and runs its body, which decodes the named
 * arguments, calls the workspace, terminal, support or agent code, and answers through the call's
 * reply. Sync commands run inside invoke on the caller's thread. Task commands take the invocation
 * over and run on the application's thread pool, and serial tasks share one strand, so they run
 * one after another in the order they were posted. A body returns as soon as it has rejected, so a
 * reply is not used twice.
 */
#include "lib/dispatcher.h"

#include <array>
#include <string_view>

#include <boost/asio/post.hpp>

#include "ide/ide.h"
#include "lib/command_args.h"
#include "lib/initial_file.h"
#include "lib/support/support.h"
#include "lib/workspace/workspace.h"
#include "pty/pty.h"
#include "pty/pty_state.h"

namespace oradel {

using host::Invocation;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// What a body works with, valid only while that body runs: inv belongs to invoke's caller or to
// the task's closure, and args refers into the JSON held by inv.
struct Call {
    host::App& app;
    const host::StateRegistry& states;
    Invocation& inv;
    CommandArgs args;
};

// A failed decode rejects the call; `TRY_ARG(x, expr)` binds x on success.
#define TRY_ARG(name, expr)                            \
    auto name##_result = (expr);                       \
    if (!name##_result) {                              \
        call.inv.reply->reject(name##_result.error()); \
        return;                                        \
    }                                                  \
    auto name = std::move(name##_result).value()

void answer(host::Reply& reply, const Result<void>& r) {
    if (r)
        reply.resolve_null();
    else
        reply.reject(r.error());
}

template <class T>
void answer(host::Reply& reply, const Result<T>& r) {
    if (!r) {
        reply.reject(r.error());
        return;
    }
    // The form of the answer is chosen at compile time from T. File entries and command output go
    // through their own to_json; other types must be ones that the json constructor accepts, or
    // the call does not compile.
    if constexpr (std::is_same_v<T, std::vector<workspace::FileEntry>>) {
        // ordered_json keeps object members in insertion order, where json would sort them by
        // name.
        ordered_json list = ordered_json::array();
        for (const auto& entry : r.value()) list.push_back(workspace::to_json(entry));
        reply.resolve(list);
    } else if constexpr (std::is_same_v<T, workspace::CommandOutput>) {
        reply.resolve(workspace::to_json(r.value()));
    } else {
        reply.resolve(json(r.value()));
    }
}

// An empty optional becomes JSON null and not "", so the page can tell "nothing" from an empty
// text.
json optional_text_json(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }

// --- workspace ---

void list_md_files(Call& call) {
    TRY_ARG(dir, call.args.text("dir"));
    answer(*call.inv.reply, workspace::list_md_files(dir));
}

void parent_dir(Call& call) {
    TRY_ARG(path, call.args.text("path"));
    call.inv.reply->resolve(optional_text_json(workspace::parent_dir(path)));
}

void list_drives(Call& call) { call.inv.reply->resolve(json(workspace::list_drives())); }

void get_default_cwd(Call& call) { call.inv.reply->resolve(json(workspace::get_default_cwd())); }

void rename_file(Call& call) {
    // Arguments are decoded in order and the first failure ends the call: when both keys are
    // absent, the page is told only about oldPath.
    TRY_ARG(old_path, call.args.text("oldPath"));
    TRY_ARG(new_path, call.args.text("newPath"));
    answer(*call.inv.reply, workspace::rename_file(old_path, new_path));
}

void open_url(Call& call) {
    TRY_ARG(url, call.args.text("url"));
    answer(*call.inv.reply, workspace::open_url(url));
}

void file_mtime(Call& call) {
    TRY_ARG(path, call.args.text("path"));
    answer(*call.inv.reply, workspace::file_mtime(path));
}

// The version of the file at "path" now, or null when nothing is there.
void document_version(Call& call) {
    TRY_ARG(path, call.args.text("path"));
    auto version = workspace::document_version(path);
    // The result wraps an optional: a failed lookup rejects the call, while a success holding no
    // version is answered with null.
    if (!version) return call.inv.reply->reject(version.error());
    call.inv.reply->resolve(optional_text_json(version.value()));
}

// Saving, reading a recovery copy and discarding one all take the folder from here, so they agree
// on where the copies are.
std::filesystem::path recovery_folder(const Call& call) { return call.app.local_data_dir() / "recovery"; }

void prepare_attachments_folder(Call& call) {
    TRY_ARG(folder, call.args.text("folder"));
    auto refusal = workspace::prepare_attachments_folder(folder);
    if (!refusal) return call.inv.reply->reject(refusal.error());
    // Text inside a successful result is an answer for the page, not an error, so it resolves;
    // only a failed result rejects.
    call.inv.reply->resolve(optional_text_json(refusal.value()));
}

// The open document's save: its whole text "text", or only what changed since
// the save of revision "baseRevision": the UTF-16 range [editFrom, editTo) of
// that text replaced by editText. "expectedVersion" is the version it replaces
// (absent or null: the file must not exist); the answer is the version written.
void write_document(Call& call) {
    auto& writes = call.states.get<workspace::DocumentWrites>();
    TRY_ARG(path, call.args.text("path"));
    TRY_ARG(revision, call.args.u32("revision"));
    TRY_ARG(expected, call.args.optional_text("expectedVersion"));
    TRY_ARG(edit_text, call.args.optional_text("editText"));
    // Built before the branch because both kinds of save need it. The expected version is moved
    // out here, so `expected` must not be read below.
    const os::SaveOptions options{std::move(expected), recovery_folder(call), {}};
    // The presence of editText picks the kind of save, not its content. An empty string is a real
    // edit: editFrom 3, editTo 5 and "" delete two UTF-16 units. Absent or null means the whole
    // text is sent, and then "text" is required.
    if (!edit_text) {
        TRY_ARG(text, call.args.text("text"));
        return answer(*call.inv.reply, writes.write_whole(path, std::move(text), revision, options));
    }
    TRY_ARG(base, call.args.u32("baseRevision"));
    TRY_ARG(from, call.args.u32("editFrom"));
    TRY_ARG(to, call.args.u32("editTo"));
    answer(*call.inv.reply, writes.write_edit(path, {base, from, to, std::move(*edit_text)}, revision, options));
}

// The open document's text, read as the page opens it and kept as revision
// "revision": {text, version, utf8}.
void read_document(Call& call) {
    TRY_ARG(path, call.args.text("path"));
    TRY_ARG(revision, call.args.u32("revision"));
    // The revision is recorded in the same DocumentWrites that write_document uses, so a first
    // edit can name it as its baseRevision.
    auto read = call.states.get<workspace::DocumentWrites>().read(path, revision);
    if (!read) return call.inv.reply->reject(read.error());
    call.inv.reply->resolve(
        json{{"text", read.value().text}, {"version", read.value().version}, {"utf8", read.value().utf8}});
}

// The text an interrupted save of "path" was writing, or null.
void document_recovery(Call& call) {
    TRY_ARG(path, call.args.text("path"));
    // TRY_ARG takes any result, not only decoded arguments: a path that document_path refuses
    // rejects the call before the recovery folder is looked at.
    TRY_ARG(checked, workspace::document_path(path));
    auto copy = os::read_recovery_copy(recovery_folder(call), checked);
    if (!copy) return call.inv.reply->reject(copy.error());
    call.inv.reply->resolve(optional_text_json(copy.value()));
}

void discard_document_recovery(Call& call) {
    TRY_ARG(path, call.args.text("path"));
    TRY_ARG(checked, workspace::document_path(path));
    // Uses the same folder and the same checked path as document_recovery, so it discards the copy
    // which that command would read.
    answer(*call.inv.reply, os::discard_recovery_copy(recovery_folder(call), checked));
}

void open_external_terminal(Call& call) {
    TRY_ARG(cwd, call.args.text("cwd"));
    TRY_ARG(command, call.args.optional_text("command"));
    answer(*call.inv.reply, workspace::open_external_terminal(cwd, command));
}

void run_command(Call& call) {
    TRY_ARG(cwd, call.args.text("cwd"));
    TRY_ARG(cmd, call.args.text("cmd"));
    answer(*call.inv.reply, workspace::run_command(cwd, cmd));
}

// --- shell ---

void take_initial_file_command(Call& call) {
    // Taking the path empties the shared InitialFile, so a second call, for instance after the
    // page reloads, is answered with null.
    call.inv.reply->resolve(optional_text_json(take_initial_file(call.states.get<InitialFile>())));
}

void support_send(Call& call) {
    TRY_ARG(email, call.args.text("email"));
    TRY_ARG(message, call.args.text("message"));
    answer(*call.inv.reply, support::support_send(call.app, email, message));
}

// --- terminal ---

void pty_start(Call& call) {
    auto& state = call.states.get<pty::PtyState>();
    TRY_ARG(cwd, call.args.text("cwd"));
    TRY_ARG(shell, call.args.text("shell"));
    // A size above 65535 is refused by the decoder; a bare cast would turn 65537 into 1.
    TRY_ARG(cols, call.args.u16("cols"));
    TRY_ARG(rows, call.args.u16("rows"));
    // Absent or null leaves this and env without a value, which pty_start can tell apart from an
    // empty list or map.
    TRY_ARG(claude_args, call.args.optional_texts("claudeArgs"));
    TRY_ARG(env, call.args.optional_text_map("env"));
    answer(*call.inv.reply, pty::pty_start(call.app, state,
                                           pty::PtyStartArgs{std::move(cwd), std::move(shell), cols, rows,
                                                             std::move(claude_args), std::move(env)}));
}

void pty_write(Call& call) {
    auto& state = call.states.get<pty::PtyState>();
    TRY_ARG(data, call.args.text("data"));
    answer(*call.inv.reply, pty::pty_write(state, data));
}

void pty_resize(Call& call) {
    auto& state = call.states.get<pty::PtyState>();
    TRY_ARG(cols, call.args.u16("cols"));
    TRY_ARG(rows, call.args.u16("rows"));
    answer(*call.inv.reply, pty::pty_resize(state, cols, rows));
}

void pty_ack(Call& call) {
    auto& state = call.states.get<pty::PtyState>();
    TRY_ARG(count, call.args.u32("count"));
    answer(*call.inv.reply, pty::pty_ack(state, count));
}

void pty_default_shell(Call& call) { call.inv.reply->resolve(json(pty::default_shell_name())); }

void pty_kill(Call& call) { answer(*call.inv.reply, pty::pty_kill(call.states.get<pty::PtyState>())); }

// --- agent integration ---

void ide_system_prompt(Call& call) { call.inv.reply->resolve(json(std::string(ide::ide_system_prompt()))); }

void ide_mcp_config_path(Call& call) {
    answer(*call.inv.reply, ide::ide_mcp_config_path(call.app, call.states.get<ide::IdeHandle>()));
}

void ide_env(Call& call) { call.inv.reply->resolve(ide::ide_env(call.states.get<ide::IdeHandle>())); }

void ide_port(Call& call) { call.inv.reply->resolve(json(ide::ide_port(call.states.get<ide::IdeHandle>()))); }

// The whole markdown, or only what changed since the report of revision
// "baseRevision": the UTF-16 range [editFrom, editTo) of it replaced by editText.
void ide_update_state(Call& call) {
    const auto& handle = call.states.get<ide::IdeHandle>();
    TRY_ARG(file_path, call.args.optional_text("filePath"));
    TRY_ARG(edit_text, call.args.optional_text("editText"));
    // Only one of these two is filled: markdown when the page sends the whole text, edit when it
    // sends a change. With an edit, the next state is built with empty markdown and the change
    // travels beside it.
    std::string markdown;
    ide::MarkdownEdit edit;
    if (edit_text) {
        TRY_ARG(base, call.args.u32("baseRevision"));
        TRY_ARG(from, call.args.u32("editFrom"));
        TRY_ARG(to, call.args.u32("editTo"));
        edit = ide::MarkdownEdit{base, from, to, std::move(*edit_text)};
    } else {
        // TRY_ARG declares a new variable, so the text is bound inside this branch and then moved
        // to the one that outlives it.
        TRY_ARG(whole, call.args.text("markdown"));
        markdown = std::move(whole);
    }
    // Unlike in write_document, the revision may be left out; 0 then takes its place.
    TRY_ARG(revision, call.args.optional_u32("revision"));
    TRY_ARG(selection_text, call.args.optional_text("selectionText"));
    TRY_ARG(selection_block_type, call.args.optional_text("selectionBlockType"));
    TRY_ARG(start_line, call.args.optional_u32("selectionStartLine"));
    TRY_ARG(end_line, call.args.optional_u32("selectionEndLine"));
    TRY_ARG(line_count, call.args.optional_u32("selectionLineCount"));
    TRY_ARG(workspace_folder, call.args.optional_text("workspaceFolder"));
    // The values are matched by position. The three line numbers share one type, so swapping them
    // would still compile.
    ide::EditorState next{std::move(file_path),
                          std::move(markdown),
                          std::move(selection_text),
                          std::move(selection_block_type),
                          start_line,
                          end_line,
                          line_count,
                          std::move(workspace_folder),
                          revision.value_or(0)};
    // edit_text still tells the two cases apart although its string was moved out above: moving
    // from the contained value leaves the optional engaged. The overload that takes an edit can
    // refuse it, and the rejection asks the page for the whole text instead.
    if (!edit_text) {
        ide::ide_update_state(handle, std::move(next));
    } else if (!ide::ide_update_state(handle, std::move(next), edit)) {
        return call.inv.reply->reject("stale markdown edit: send the whole markdown");
    }
    call.inv.reply->resolve_null();
}

#undef TRY_ARG

// Where a body runs. A sync body holds up invoke's caller until it returns. A task body may
// overlap with any other body, so the state it shares must allow for that. A serial_task body is
// kept apart only from other serial tasks, not from sync or task bodies.
enum class Kind { sync, task, serial_task };

struct Command {
    std::string_view name;
    Kind kind;
    void (*body)(Call&);
};

// Adding a row is enough to route a new command. Names must be unique, since the search stops at
// the first match. The body for take_initial_file has a longer name because the function it calls
// already bears the short one.
constexpr std::array kCommands{
    Command{"list_md_files", Kind::sync, list_md_files},
    Command{"parent_dir", Kind::sync, parent_dir},
    Command{"list_drives", Kind::sync, list_drives},
    Command{"get_default_cwd", Kind::sync, get_default_cwd},
    Command{"rename_file", Kind::sync, rename_file},
    Command{"open_url", Kind::sync, open_url},
    Command{"file_mtime", Kind::sync, file_mtime},
    Command{"document_version", Kind::sync, document_version},
    Command{"document_recovery", Kind::task, document_recovery},
    Command{"discard_document_recovery", Kind::task, discard_document_recovery},
    Command{"prepare_attachments_folder", Kind::sync, prepare_attachments_folder},
    Command{"read_document", Kind::task, read_document},
    Command{"write_document", Kind::task, write_document},
    Command{"open_external_terminal", Kind::sync, open_external_terminal},
    Command{"run_command", Kind::task, run_command},
    Command{"take_initial_file", Kind::sync, take_initial_file_command},
    Command{"support_send", Kind::task, support_send},
    Command{"pty_start", Kind::sync, pty_start},
    Command{"pty_write", Kind::sync, pty_write},
    Command{"pty_resize", Kind::sync, pty_resize},
    Command{"pty_kill", Kind::sync, pty_kill},
    Command{"pty_ack", Kind::sync, pty_ack},
    Command{"pty_default_shell", Kind::sync, pty_default_shell},
    Command{"ide_system_prompt", Kind::sync, ide_system_prompt},
    Command{"ide_mcp_config_path", Kind::sync, ide_mcp_config_path},
    Command{"ide_env", Kind::sync, ide_env},
    Command{"ide_port", Kind::sync, ide_port},
    Command{"ide_update_state", Kind::serial_task, ide_update_state},
};

// The pointer refers into a constant table with static storage, so a task can keep it after invoke
// has returned. A null pointer means the name is not in the table.
const Command* find_command(std::string_view name) {
    for (const auto& command : kCommands) {
        if (command.name.size() == name.size() && command.name == name) return &command;
    }
    return nullptr;
}

}  // namespace

// Made on first use and then kept, because order holds only among handlers posted to the same
// strand; a new strand for each call would lose it. Nothing locks the optional, so serial commands
// must not be invoked from two threads at once.
Dispatcher::Strand& Dispatcher::update_strand(host::App& app) {
    if (!update_strand_) update_strand_.emplace(boost::asio::make_strand(app.runtime().get_executor()));
    return *update_strand_;
}

bool Dispatcher::invoke(host::App& app, Invocation& inv) {
    const Command* command = find_command(inv.command);
    // This comes before inv is parsed or moved from, so on false the caller still holds the whole,
    // unanswered call.
    if (!command) return false;

    if (command->kind == Kind::sync) {
        if (!host::parse_args(inv)) {
            // Unreadable arguments still belong to a command found in the table, so the call is
            // answered here and true is returned.
            inv.reply->reject(host::invalid_args_text(inv.command));
            return true;
        }
        // CommandArgs keeps only a view of the name; the one in the table lives as long as the
        // program.
        Call call{app, states_, inv, CommandArgs(command->name, inv.args)};
        command->body(call);
        return true;
    }

    // A task owns the call and answers it when the command ends.
    auto task = [&app, &states = states_, command, owned = std::move(inv)]() mutable {
        // Parsing inside the task keeps its cost off invoke's caller. The closure holds app and
        // the registry by reference, so both must outlive every queued task.
        if (!host::parse_args(owned)) {
            owned.reply->reject(host::invalid_args_text(owned.command));
            return;
        }
        // inv has been moved from by now, so the body and its arguments must refer to `owned`,
        // which lives in the closure until the task ends.
        Call call{app, states, owned, CommandArgs(command->name, owned.args)};
        command->body(call);
    };
    if (command->kind == Kind::serial_task) {
        // An edit builds on the report of an earlier revision. If two updates overlapped or
        // changed places, the later one could arrive before its base and be refused as stale.
        boost::asio::post(update_strand(app), std::move(task));
    } else {
        // These go straight to the pool, so two of them can run at once and be answered in either
        // order.
        boost::asio::post(app.runtime(), std::move(task));
    }
    return true;
}

}  // namespace oradel
