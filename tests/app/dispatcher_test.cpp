/*
 * Drives the dispatcher the way the page does, by command name and JSON arguments, and compares
 * the answers as text. The fixture registers the states that the commands look up, and its call()
 * waits for the reply and marks it "ok:" or "err:". Some tests go on to inspect the stored editor
 * state or the files on disk, because a refused command must also leave those unchanged. The last
 * test passes raw argument text instead and records which thread answers.
 */
#include "lib/dispatcher.h"

#include <thread>

#include <gtest/gtest.h>

#include <boost/asio/thread_pool.hpp>
#include <filesystem>
#include <fstream>
#include <future>

#include "ide/ide.h"
#include "ide/shared_state.h"
#include "tests/common/quiet_app.h"
#include "lib/initial_file.h"
#include "lib/workspace/document_writes.h"
#include "os/file_access.h"
#include "pty/pty.h"
#include "pty/pty_state.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class FakeApp : public oradel::testing::QuietApp {
public:
    FakeApp() : QuietApp(fs::temp_directory_path() / "oradel-dispatcher-test", 2) {}
};

// Resolved: "ok:" + JSON text; rejected: "err:" + text.
class CapturingReply : public oradel::host::Reply {
public:
    // A promise takes one value, so a second answer to the same command would throw instead of
    // passing unnoticed.
    void resolve_json(std::string text) override { answer_.set_value("ok:" + text); }
    void reject(std::string text) override { answer_.set_value("err:" + text); }
    // May be called once per reply, since a promise gives out its future a single time. A command
    // that never answers yields "timeout" after 20 seconds, so the comparison fails rather than
    // the test hanging.
    std::string wait() {
        auto f = answer_.get_future();
        if (f.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return "timeout";
        return f.get();
    }

private:
    std::promise<std::string> answer_;
};

// Notes the thread that answered.
class ThreadNotingReply : public CapturingReply {
public:
    // The thread is noted before the promise is set, so a test that has returned from wait() can
    // read it without a race.
    void resolve_json(std::string text) override {
        thread = std::this_thread::get_id();
        CapturingReply::resolve_json(std::move(text));
    }
    void reject(std::string text) override {
        thread = std::this_thread::get_id();
        CapturingReply::reject(std::move(text));
    }
    std::thread::id thread;
};

// GoogleTest builds a new fixture for each test, so the initial file, the session slot and the
// editor state start fresh every time.
class DispatcherTest : public ::testing::Test {
protected:
    DispatcherTest() {
        states.manage(oradel::pty::new_pty_state());
        states.manage(std::make_shared<oradel::ide::IdeHandle>(oradel::ide::disabled_handle()));
        initial = std::make_shared<oradel::InitialFile>();
        // The path is what take_initial_file is expected to hand out.
        initial->path = "/tmp/first.md";
        states.manage(initial);
        states.manage(std::make_shared<oradel::workspace::DocumentWrites>());
    }

    // Returns the answer, or "unhandled" when the dispatcher does not know the name.
    std::string call(const std::string& name, json args = json::object()) {
        // The reply is shared with the invocation because a command may answer later, from another
        // thread. When invoke() returns false, nothing is waited for.
        auto reply = std::make_shared<CapturingReply>();
        oradel::host::Invocation inv{name, std::move(args), {}, reply};
        if (!dispatcher.invoke(app, inv)) return "unhandled";
        return reply->wait();
    }

    FakeApp app;
    oradel::host::StateRegistry states;
    std::shared_ptr<oradel::InitialFile> initial;
    // Declared after states, which it is built from, so it is also destroyed first.
    oradel::Dispatcher dispatcher{states};
};

}  // namespace

TEST_F(DispatcherTest, UnknownNamesAreNotHandled) {
    // Near misses of a real name: a capital letter, nothing at all, a trailing space, and a
    // plugin's command. Names have to match exactly.
    for (const char* name : {"nosuch", "Take_initial_file", "", "take_initial_file ", "plugin:fs|exists"}) {
        EXPECT_EQ(call(name), "unhandled") << name;
    }
}

TEST_F(DispatcherTest, InitialFileOnceAndInjectedKeysIgnored) {
    // The extra "state" key has no effect on the answer. The second call gets null because the
    // path is given out once.
    EXPECT_EQ(call("take_initial_file", {{"state", "forged"}}), "ok:\"/tmp/first.md\"");
    EXPECT_EQ(call("take_initial_file"), "ok:null");
}

TEST_F(DispatcherTest, ArgumentRejectionsReachThePage) {
    // The row count is valid here, so the rejection comes from cols alone: 70000 is above the
    // 65535 limit.
    EXPECT_EQ(call("pty_resize", {{"cols", 70000}, {"rows", 24}}),
              "err:invalid args `cols` for command `pty_resize`: invalid value: integer `70000`, expected u16");
    EXPECT_EQ(call("pty_resize", {{"cols", 80}}),
              "err:invalid args `rows` for command `pty_resize`: command pty_resize missing required key rows");
    // Without a session a resize does nothing and succeeds.
    EXPECT_EQ(call("pty_resize", {{"cols", 80}, {"rows", 24}}), "ok:null");
    EXPECT_EQ(call("list_md_files"),
              "err:invalid args `dir` for command `list_md_files`: command list_md_files missing required key dir");
}

TEST_F(DispatcherTest, TasksAnswerWhenTheyEnd) {
    // A null line is accepted as absent, while -1 is refused because the line is unsigned.
    EXPECT_EQ(call("ide_update_state", {{"markdown", "# x"}, {"selectionStartLine", nullptr}}), "ok:null");
    EXPECT_EQ(call("ide_update_state", {{"markdown", "# x"}, {"selectionStartLine", -1}}),
              "err:invalid args `selectionStartLine` for command `ide_update_state`: invalid value: integer `-1`, "
              "expected u32");
    // Both arguments are wrong here, the markdown missing and the line fractional; the answer
    // shows that the markdown is checked first.
    EXPECT_EQ(call("ide_update_state", {{"selectionStartLine", 1.5}}),
              "err:invalid args `markdown` for command `ide_update_state`: command ide_update_state missing required "
              "key markdown");
    // A command that exits with 3 still resolves: the code is part of the answer, and the two
    // output streams stay apart.
    EXPECT_EQ(call("run_command", {{"cwd", "/"}, {"cmd", "printf out; printf err >&2; exit 3"}}),
              R"(ok:{"stdout":"out","stderr":"err","code":3})");
}

// A report of only what changed applies to the stored markdown of the revision
// it names; any other, or a range that does not fit, changes nothing and asks for the whole.
TEST_F(DispatcherTest, EditorStateEditsApplyToTheRevisionTheyName) {
    // Fetches the state anew on each call, so the checks see what the latest report left behind.
    const auto stored = [&] { return states.get<oradel::ide::IdeHandle>().shared->editor_state(); };
    struct Step {
        json args;
        const char* answer;
        const char* markdown;
        std::uint32_t revision;
    };
    const std::string stale = "err:stale markdown edit: send the whole markdown";
    // The steps run in order, each starting from the text and revision left by the one before. In
    // "# café 😀 end" the emoji takes offsets 7 and 8, so inserting at 9 puts "!" right behind it,
    // and 2 to 6 covers "café". Offset 8 would split the emoji, and 99 lies beyond the text's 14
    // units. A refused step repeats the previous markdown and revision. The last one has neither
    // markdown nor baseRevision and is rejected as an incomplete edit.
    const Step steps[] = {
        {{{"editText", "x"}, {"baseRevision", 0}, {"editFrom", 0}, {"editTo", 0}, {"revision", 1}},
         stale.c_str(),
         "",
         0},
        {{{"markdown", "# caf\u00e9 \U0001F600 end"}, {"revision", 1}}, "ok:null", "# caf\u00e9 \U0001F600 end", 1},
        // UTF-16 offsets: the emoji counts two.
        {{{"editText", "!"},
          {"baseRevision", 1},
          {"editFrom", 9},
          {"editTo", 9},
          {"revision", 2},
          {"filePath", "/a.md"}},
         "ok:null",
         "# caf\u00e9 \U0001F600! end",
         2},
        {{{"editText", "cafe"}, {"baseRevision", 2}, {"editFrom", 2}, {"editTo", 6}, {"revision", 3}},
         "ok:null",
         "# cafe \U0001F600! end",
         3},
        {{{"editText", "y"}, {"baseRevision", 2}, {"editFrom", 0}, {"editTo", 1}, {"revision", 4}},
         stale.c_str(),
         "# cafe \U0001F600! end",
         3},
        // Inside the emoji, past the end, backwards.
        {{{"editText", "y"}, {"baseRevision", 3}, {"editFrom", 8}, {"editTo", 8}, {"revision", 4}},
         stale.c_str(),
         "# cafe \U0001F600! end",
         3},
        {{{"editText", "y"}, {"baseRevision", 3}, {"editFrom", 0}, {"editTo", 99}, {"revision", 4}},
         stale.c_str(),
         "# cafe \U0001F600! end",
         3},
        {{{"editText", "y"}, {"baseRevision", 3}, {"editFrom", 2}, {"editTo", 1}, {"revision", 4}},
         stale.c_str(),
         "# cafe \U0001F600! end",
         3},
        {{{"editText", ""}, {"baseRevision", 3}, {"editFrom", 0}, {"editTo", 2}, {"revision", 4}},
         "ok:null",
         "cafe \U0001F600! end",
         4},
        {{{"editText", "z"}, {"editFrom", 0}, {"editTo", 0}},
         "err:invalid args `baseRevision` for command `ide_update_state`: command ide_update_state missing required "
         "key baseRevision",
         "cafe \U0001F600! end",
         4},
    };
    // The stored text and revision are checked after refusals too, to show that these changed
    // nothing.
    for (const auto& step : steps) {
        EXPECT_EQ(call("ide_update_state", step.args), step.answer) << step.args.dump();
        EXPECT_EQ(stored()->markdown, step.markdown) << step.args.dump();
        EXPECT_EQ(stored()->revision, step.revision) << step.args.dump();
    }
    // The step that made revision 2 gave "/a.md", but later accepted reports carried no path, so
    // none is left.
    EXPECT_EQ(stored()->file_path, std::nullopt) << "the fields come from the newest report";
}

// The document's commands as the page calls them: a read answers the text and
// its version, each save names the version it replaces and answers the one it
// made, a save over another version (or over a file it takes for new) is
// refused, and an in-place save of a second name goes by way of the recovery
// copy, which the recovery commands show and discard.
TEST_F(DispatcherTest, DocumentReadsAndSavesCarryTheFileVersion) {
    // The process id keeps test runs going on at the same time apart, and the removal clears what
    // an earlier run with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("oradel-dispatcher-save-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "doc.md").string();
    // Reads the file directly, so the check does not depend on the commands under test.
    const auto on_disk = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A rejected answer is recorded as a failure and gives null, so the rest of the test does not
    // stop on a parse error.
    const auto ok_json = [](const std::string& answer) {
        EXPECT_EQ(answer.substr(0, 3), "ok:") << answer;
        return answer.rfind("ok:", 0) == 0 ? json::parse(answer.substr(3)) : json();
    };
    // A file that does not exist has a null version.
    EXPECT_EQ(call("document_version", {{"path", path}}), "ok:null");
    // Without an expected version the save takes the file for new, which is right this first time.
    const json created = ok_json(call("write_document", {{"path", path}, {"revision", 1}, {"text", "one two"}}));
    ASSERT_TRUE(created.is_string());
    EXPECT_EQ(ok_json(call("document_version", {{"path", path}})), created);
    // The same kind of save is refused now that the file exists.
    EXPECT_EQ(call("write_document", {{"path", path}, {"revision", 2}, {"text", "again new"}}),
              "err:the file changed on disk: read it again");
    // Refused like any failed save: the next is whole.
    EXPECT_EQ(call("write_document", {{"path", path},
                                      {"revision", 3},
                                      {"expectedVersion", created},
                                      {"baseRevision", 1},
                                      {"editFrom", 3},
                                      {"editTo", 7},
                                      {"editText", "!"}}),
              "err:stale document edit: send the whole text");
    // Sending the whole text makes revision 1 the base again, which the edit below needs.
    const json rewritten = ok_json(
        call("write_document", {{"path", path}, {"revision", 1}, {"expectedVersion", created}, {"text", "one two"}}));
    EXPECT_EQ(ok_json(call("document_version", {{"path", path}})), rewritten);
    // Replaces offsets 3 to 7 of "one two", that is " two", with "!", leaving "one!".
    const json edited = ok_json(call("write_document", {{"path", path},
                                                        {"revision", 2},
                                                        {"expectedVersion", rewritten},
                                                        {"baseRevision", 1},
                                                        {"editFrom", 3},
                                                        {"editTo", 7},
                                                        {"editText", "!"}}));
    EXPECT_NE(edited, rewritten);
    // created is the version from before the edit, so even a whole text is refused.
    EXPECT_EQ(call("write_document",
                   {{"path", path}, {"revision", 3}, {"expectedVersion", created}, {"text", "over an old version"}}),
              "err:the file changed on disk: read it again");
    // Naming the file's current version is not enough: the edit is based on revision 1, while the
    // last accepted save was revision 2.
    EXPECT_EQ(call("write_document", {{"path", path},
                                      {"revision", 3},
                                      {"expectedVersion", edited},
                                      {"baseRevision", 1},
                                      {"editFrom", 0},
                                      {"editTo", 0},
                                      {"editText", "x"}}),
              "err:stale document edit: send the whole text");
    // With neither text nor baseRevision, the save counts as a whole one and lacks its text.
    EXPECT_EQ(call("write_document", {{"path", path}, {"revision", 3}}),
              "err:invalid args `text` for command `write_document`: command write_document missing required key text");
    // The three refusals above left the edited text in place.
    EXPECT_EQ(on_disk(), "one!");

    // Reading as revision 4 gives the next save a base to edit, and the version matches the one
    // the last successful save returned.
    const json read = ok_json(call("read_document", {{"path", path}, {"revision", 4}}));
    EXPECT_EQ(read, (json{{"text", "one!"}, {"version", edited}, {"utf8", true}}));
    // A second name: written in place, by way of a recovery copy that goes once the file holds the text.
    fs::create_hard_link(path, dir / "other-name.md");
    // Offset 4 is the end of "one!", so this edit appends.
    const json in_place = ok_json(call("write_document", {{"path", path},
                                                          {"revision", 5},
                                                          {"expectedVersion", read["version"]},
                                                          {"baseRevision", 4},
                                                          {"editFrom", 4},
                                                          {"editTo", 4},
                                                          {"editText", " and more"}}));
    EXPECT_NE(in_place, edited);
    std::ifstream other(dir / "other-name.md");
    // Read through the second name: had the file been replaced by a new one, this name would still
    // show "one!".
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "one! and more");
    // Null means that no recovery copy remains after the successful save; discarding when there is
    // none succeeds as well.
    EXPECT_EQ(call("document_recovery", {{"path", path}}), "ok:null");
    EXPECT_EQ(call("discard_document_recovery", {{"path", path}}), "ok:null");
    EXPECT_EQ(call("document_recovery", {{"path", "doc.md"}}), "err:a document path must be absolute: doc.md");
    fs::remove_all(dir);
}

TEST_F(DispatcherTest, RecordsKeepTheirFieldOrder) {
    auto dir = fs::temp_directory_path() / ("oradel-dispatch-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "a.md") << "x";
    // Compared as text because parsing would hide the order: nlohmann::json sorts keys by default,
    // which would put is_dir before name.
    EXPECT_EQ(
        call("list_md_files", {{"dir", dir.string()}}),
        "ok:[{\"name\":\"a.md\",\"path\":\"" + (dir / "a.md").string() + "\",\"is_dir\":false,\"is_image\":false}]");
    fs::remove_all(dir);
}

TEST_F(DispatcherTest, DisabledEndpointCommandsStillAnswer) {
    // With the disabled handle the port is 0, and the environment carries the same value as a
    // string. The environment is searched for this one entry, so others may stand beside it.
    EXPECT_EQ(call("ide_port"), "ok:0");
    auto env = call("ide_env");
    EXPECT_NE(env.find("\"CLAUDE_CODE_SSE_PORT\":\"0\""), std::string::npos) << env;
}

// The page's argument text is parsed where the command runs: on the caller's
// (main) thread for synchronous commands, on the runtime for editor-state reports.
TEST_F(DispatcherTest, ArgumentTextIsParsedWhereTheCommandRuns) {
    // Each command appears with valid text and with text that is refused, so the thread is checked
    // for both kinds of answer. pty_resize and pty_ack succeed without a session.
    struct Case {
        const char* name;
        const char* args;
        std::string answer;
        bool on_caller_thread;
    } cases[] = {
        {"pty_resize", R"({"cols":80,"rows":24})", "ok:null", true},
        {"pty_resize", "{not json", "err:invalid arguments for command pty_resize", true},
        {"pty_ack", R"({"count":5})", "ok:null", true},
        {"pty_ack", "{}", "err:invalid args `count` for command `pty_ack`: command pty_ack missing required key count",
         true},
        {"ide_update_state", R"({"markdown":"# x"})", "ok:null", false},
        {"ide_update_state", "[", "err:invalid arguments for command ide_update_state", false},
    };
    for (const auto& c : cases) {
        auto reply = std::make_shared<ThreadNotingReply>();
        oradel::host::Invocation inv{c.name, json::object(), {}, reply};
        // args stays an empty object, so a valid command can succeed only if this text is what
        // gets parsed.
        inv.args_json = c.args;
        // An assertion that stops the test, since a command that is not handled would leave wait()
        // to run into its timeout.
        ASSERT_TRUE(dispatcher.invoke(app, inv)) << c.name;
        EXPECT_EQ(reply->wait(), c.answer) << c.name << " " << c.args;
        // invoke() is called on the test's own thread, which plays the main thread here. wait()
        // has returned by now, so the noted thread is set.
        EXPECT_EQ(reply->thread == std::this_thread::get_id(), c.on_caller_thread) << c.name << " " << c.args;
    }
}
