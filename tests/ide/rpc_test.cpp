// Request handling, the eight tools, selection numbers and the state update with
// its notifications, over real client queues.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ide/client_queue.h"
#include "ide/ide.h"
#include "ide/json_text.h"
#include "ide/rpc_handler.h"
#include "ide/selection.h"
#include "ide/shared_state.h"
#include "ide/tools.h"

namespace oradel::ide {
namespace {

// Sends a request through the text reader and then the handler, as one round trip. A null result
// means that the request gets no answer. If reading fails, the check records it and std::get then
// throws, which ends the test.
nlohmann::json call(const IdeSharedState& shared, const std::string& request) {
    auto read = json_rpc_request_from_str(request);
    EXPECT_TRUE(std::holds_alternative<JsonRpcRequest>(read)) << request;
    return handle_rpc(shared, std::get<JsonRpcRequest>(read));
}

// Digs the text out of the first content item. The tool tests call a tool function directly and
// wrap its result under "result" themselves, so the same path works for them and for full answers.
std::string tool_text_of(const nlohmann::json& answer) { return answer["result"]["content"][0]["text"]; }

TEST(HandleRpc, MethodsAndEnvelopes) {
    IdeSharedState shared("t");
    EXPECT_EQ(compact_json(call(shared, R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"x":1}})")),
              R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":{"tools":{}},"protocolVersion":"2024-11-05",)"
              R"("serverInfo":{"name":"oradel-ide","version":"0.1.0"}}})");
    // Parameters have no effect on initialize: leaving them out and sending an array instead of an
    // object give equal answers.
    EXPECT_EQ(call(shared, R"({"id":"a","method":"initialize"})"),
              call(shared, R"({"id":"a","method":"initialize","params":[]})"));

    // Answers are compared as compact text with sorted keys. Method and tool names are
    // case-sensitive, and the id comes back with its own JSON type, even an object. A tools/call
    // whose params lack a string name is treated as a call to a tool with an empty name, and an
    // unknown tool shares code -32601 with an unknown method. Silence follows from a missing or
    // null id, and also from notifications/initialized when it does carry an id.
    struct Case {
        const char* request;
        const char* answer;  // "" for no answer
    } cases[] = {
        {R"({"id":7,"method":"server/discover"})",
         R"({"error":{"code":-32601,"message":"Method not found"},"id":7,"jsonrpc":"2.0"})"},
        {R"({"id":{"k":[1]},"method":"Initialize"})",
         R"({"error":{"code":-32601,"message":"Method not found"},"id":{"k":[1]},"jsonrpc":"2.0"})"},
        {R"({"id":"s","method":"tools/call"})",
         R"({"error":{"code":-32601,"message":"Unknown tool: "},"id":"s","jsonrpc":"2.0"})"},
        {R"({"id":1,"method":"tools/call","params":[]})",
         R"({"error":{"code":-32601,"message":"Unknown tool: "},"id":1,"jsonrpc":"2.0"})"},
        {R"({"id":1,"method":"tools/call","params":{}})",
         R"({"error":{"code":-32601,"message":"Unknown tool: "},"id":1,"jsonrpc":"2.0"})"},
        {R"({"id":1,"method":"tools/call","params":{"name":5}})",
         R"({"error":{"code":-32601,"message":"Unknown tool: "},"id":1,"jsonrpc":"2.0"})"},
        {R"({"id":1,"method":"tools/call","params":{"name":"getcurrentdocument"}})",
         R"({"error":{"code":-32601,"message":"Unknown tool: getcurrentdocument"},"id":1,"jsonrpc":"2.0"})"},
        {R"({"id":2,"method":"tools/call","params":{"name":"openFile","arguments":{"filePath":"/x"}}})",
         R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"openFile is not implemented in Oradel editor","type":"text"}],"isError":false}})"},
        {R"({"id":2,"method":"tools/call","params":{"name":"getDiagnostics"}})",
         R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"[]","type":"text"}],"isError":false}})"},
        {R"({"id":2,"method":"tools/call","params":{"name":"close_tab"}})",
         R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"ok","type":"text"}],"isError":false}})"},
        {R"({"id":2,"method":"tools/call","params":{"name":"closeAllDiffTabs"}})",
         R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"ok","type":"text"}],"isError":false}})"},
        // Notifications are never answered, whatever their method.
        {R"({"method":"notifications/initialized"})", ""},
        {R"({"id":3,"method":"notifications/initialized"})", ""},
        {R"({"method":"ide_connected","params":{"pid":1}})", ""},
        {R"({"method":"tools/list"})", ""},
        {R"({"id":null,"method":"tools/call","params":{"name":"getDiagnostics"}})", ""},
    };
    for (const auto& c : cases) {
        const auto answer = call(shared, c.request);
        if (*c.answer == 0)
            EXPECT_TRUE(answer.is_null()) << c.request;
        else
            EXPECT_EQ(compact_json(answer), c.answer) << c.request;
    }
}

TEST(HandleRpc, ToolsListNamesEveryToolInOrder) {
    IdeSharedState shared("t");
    // The list is copied out of the temporary answer; a reference into it would dangle after this
    // statement.
    const auto tools = call(shared, R"({"id":1,"method":"tools/list"})")["result"]["tools"];
    std::vector<std::string> names;
    for (const auto& t : tools) {
        names.push_back(t["name"]);
        // Each name that is announced must also be found by the lookup, or a client could be
        // offered a tool that it cannot call.
        EXPECT_NE(find_tool(t["name"].get<std::string>()), nullptr);
        EXPECT_EQ(t["inputSchema"]["type"], "object");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"getCurrentSelection", "getOpenEditors", "getWorkspaceFolders",
                                               "getCurrentDocument", "getDiagnostics", "openFile", "close_tab",
                                               "closeAllDiffTabs"}));
    // Index 5 is openFile, by the order checked just above. It requires an argument, whereas the
    // tool at index 0 takes none and still lists an empty "required".
    EXPECT_EQ(compact_json(tools[5]["inputSchema"]),
              R"({"properties":{"filePath":{"type":"string"}},"required":["filePath"],"type":"object"})");
    EXPECT_EQ(compact_json(tools[0]["inputSchema"]), R"({"properties":{},"required":[],"type":"object"})");
    EXPECT_EQ(tools[0]["description"],
              "Get the current text selection in the Oradel editor with file path and block type.");
}

// Sets the text alone and leaves path, line numbers and line count absent, so the tool has to
// derive them.
EditorState with_selection(std::optional<std::string> text) {
    EditorState s;
    s.selection_text = std::move(text);
    return s;
}

TEST(Tools, CurrentSelection) {
    // Without a selection the answer is a short form with no path and no range. A selection that
    // is present but empty is different: it gets the full form with isEmpty false, as one of the
    // cases below shows.
    EXPECT_EQ(tool_text_of({{"result", get_current_selection(EditorState{})}}),
              R"({"isEmpty":true,"lineCount":0,"text":""})");

    struct Case {
        EditorState state;
        const char* text;
    };
    EditorState two_lines = with_selection("a\nb");
    // Given line numbers count from 1 and are reported from 0, so 3 and 5 become 2 and 4. The
    // given line count of 2 is passed on unchanged, although the range covers three lines.
    EditorState given = with_selection("ab\ncd");
    given.selection_start_line = 3;
    given.selection_end_line = 5;
    given.selection_line_count = 2;
    given.file_path = "C:\\docs\\my notes.md";
    // A given count of 0 is reported as 0 and not replaced by a count of the text. The end line
    // must not fall below the start because of it: start 7 becomes 6, and the end is 6 as well.
    EditorState zero = with_selection("x");
    zero.selection_line_count = 0;
    zero.selection_start_line = 7;
    // The end line is converted on its own and not put in order with the start: 9 and 2 become 8
    // and 1.
    EditorState backwards = with_selection("x");
    backwards.selection_start_line = 9;
    backwards.selection_end_line = 2;
    // The end line is worked out in 32-bit unsigned arithmetic. The start becomes 4294967294, and
    // adding the two further lines of a three-line selection wraps round to 0.
    EditorState wrap = with_selection("x");
    wrap.selection_start_line = 4294967295u;
    wrap.selection_line_count = 3;
    // The emoji takes four bytes but counts as one character, so the end character is 1. An empty
    // path gives an empty fileUrl here, the same as no path.
    EditorState emoji = with_selection("\xf0\x9f\x98\x80");
    emoji.file_path = "";
    // A trailing line break ends a line without opening another, so "a\nb\n" and "\n\n" both have
    // two lines. An empty selection is raised to one line.
    const Case cases[] = {
        {two_lines,
         R"({"filePath":"","fileUrl":"","lineCount":2,"selection":{"end":{"character":3,"line":1},"isEmpty":false,"start":{"character":0,"line":0}},"text":"a\nb"})"},
        {with_selection("a\nb\n"),
         R"({"filePath":"","fileUrl":"","lineCount":2,"selection":{"end":{"character":4,"line":1},"isEmpty":false,"start":{"character":0,"line":0}},"text":"a\nb\n"})"},
        {with_selection("\n\n"),
         R"({"filePath":"","fileUrl":"","lineCount":2,"selection":{"end":{"character":2,"line":1},"isEmpty":false,"start":{"character":0,"line":0}},"text":"\n\n"})"},
        {with_selection(""),
         R"({"filePath":"","fileUrl":"","lineCount":1,"selection":{"end":{"character":0,"line":0},"isEmpty":false,"start":{"character":0,"line":0}},"text":""})"},
        {given,
         R"({"filePath":"C:\\docs\\my notes.md","fileUrl":"file:///C:/docs/my notes.md","lineCount":2,"selection":{"end":{"character":5,"line":4},"isEmpty":false,"start":{"character":0,"line":2}},"text":"ab\ncd"})"},
        {zero,
         R"({"filePath":"","fileUrl":"","lineCount":0,"selection":{"end":{"character":1,"line":6},"isEmpty":false,"start":{"character":0,"line":6}},"text":"x"})"},
        {backwards,
         R"({"filePath":"","fileUrl":"","lineCount":1,"selection":{"end":{"character":1,"line":1},"isEmpty":false,"start":{"character":0,"line":8}},"text":"x"})"},
        {wrap,
         R"({"filePath":"","fileUrl":"","lineCount":3,"selection":{"end":{"character":1,"line":0},"isEmpty":false,"start":{"character":0,"line":4294967294}},"text":"x"})"},
        {emoji,
         R"({"filePath":"","fileUrl":"","lineCount":1,"selection":{"end":{"character":1,"line":0},"isEmpty":false,"start":{"character":0,"line":0}},"text":"😀"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(tool_text_of({{"result", get_current_selection(c.state)}}), c.text);
}

TEST(Tools, EditorsFoldersAndDocument) {
    EditorState s;
    // With no path there is no tab and no folder to report, and the document is headed "(unsaved)"
    // instead of a path.
    EXPECT_EQ(tool_text_of({{"result", get_open_editors(s)}}), R"({"tabs":[]})");
    EXPECT_EQ(tool_text_of({{"result", get_workspace_folders(s)}}), R"({"folders":[],"rootPath":null})");
    EXPECT_EQ(tool_text_of({{"result", get_current_document(s)}}), "File: (unsaved)\n\n");

    s.file_path = "";
    EXPECT_EQ(
        tool_text_of({{"result", get_open_editors(s)}}),
        R"({"tabs":[{"filePath":"","fileUrl":"file:///","isActive":true,"isDirty":false,"languageId":"markdown"}]})");

    s.file_path = "/home/u/notes/a b.md";
    s.markdown = "# T\n\nbody";
    EXPECT_EQ(
        tool_text_of({{"result", get_open_editors(s)}}),
        R"({"tabs":[{"filePath":"/home/u/notes/a b.md","fileUrl":"file:///home/u/notes/a b.md","isActive":true,"isDirty":false,"languageId":"markdown"}]})");
    // No workspace folder is set, so the parent of the document stands in for it in the folder
    // list. rootPath stays null, which lets a client tell the derived folder from a chosen one.
    EXPECT_EQ(
        tool_text_of({{"result", get_workspace_folders(s)}}),
        R"({"folders":[{"name":"workspace","path":"/home/u/notes","uri":"file:///home/u/notes"}],"rootPath":null})");
    EXPECT_EQ(tool_text_of({{"result", get_current_document(s)}}), "File: /home/u/notes/a b.md\n\n# T\n\nbody");

    // A workspace folder that is set takes the place of the document's parent and also fills
    // rootPath.
    s.workspace_folder = "/w";
    EXPECT_EQ(tool_text_of({{"result", get_workspace_folders(s)}}),
              R"({"folders":[{"name":"workspace","path":"/w","uri":"file:///w"}],"rootPath":"/w"})");
}

// Both slashes separate names on whatever platform this runs. A trailing slash is ignored, so
// "/home/u/dir/" gives "/home/u", and repeated slashes count as one. A root keeps its slash as a
// parent: "/", "C:\" and the share root "\\server\share\". The empty result covers both a root,
// which has no parent, and a bare file name.
TEST(Tools, ParentFolderByWindowsRules) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/a.md", "/home/u"},
        {"/a.md", "/"},
        {"/", ""},
        {"", ""},
        {"a.md", ""},
        {"dir/a.md", "dir"},
        {"dir//a.md", "dir"},
        {"C:\\a.md", "C:\\"},
        {"C:\\x\\y\\a.md", "C:\\x\\y"},
        {"C:\\", ""},
        {"C:", ""},
        {"C:/x/a.md", "C:/x"},
        {"\\\\server\\share\\a.md", "\\\\server\\share\\"},
        {"/home/u/dir/", "/home/u"},
    };
    for (const auto& [path, parent] : cases) EXPECT_EQ(parent_folder(path), parent) << path;
}

TEST(Selection, FileUrlAndLineCount) {
    EXPECT_EQ(file_url("C:\\a\\b c#%é.md"), "file:///C:/a/b c#%é.md");
    EXPECT_EQ(file_url("\\\\srv\\share\\x.md"), "file:////srv/share/x.md");
    EXPECT_EQ(file_url("/home/x.md"), "file:///home/x.md");
    EXPECT_EQ(file_url(""), "file:///");
    // An empty text has zero lines here; the selection tool is what raises that to one.
    EXPECT_EQ(text_line_count(""), 0u);
    EXPECT_EQ(text_line_count("a"), 1u);
    EXPECT_EQ(text_line_count("a\n"), 1u);
    EXPECT_EQ(text_line_count("a\r\nb"), 2u);
}

// A client as the sessions register it: a real queue whose frames we take.
struct FakeClient {
    // Shared with the ClientSender that is registered, so the test can still drain the queue from
    // its own side.
    std::shared_ptr<ClientQueue> queue = std::make_shared<ClientQueue>();
    // Takes the waiting frames out of the queue, so each call shows just what was sent since the
    // previous one. The checks between updates depend on this.
    std::vector<std::string> received() {
        std::vector<OutgoingFrame> frames;
        queue->take_all(frames);
        std::vector<std::string> texts;
        for (auto& f : frames) texts.push_back(*f.payload);
        return texts;
    }
};

// Fields without a parameter stay absent, so an update with this state also clears block type,
// line numbers and workspace folder.
EditorState page_state(std::optional<std::string> path, std::string markdown, std::optional<std::string> selection) {
    EditorState s;
    s.file_path = std::move(path);
    s.markdown = std::move(markdown);
    s.selection_text = std::move(selection);
    return s;
}

TEST(UpdateState, NotifiesOnSelectionOrPathChangeOnly) {
    IdeHandle handle = disabled_handle();
    FakeClient a, ended;
    handle.shared->add_client(ClientSender(a.queue));
    handle.shared->add_client(ClientSender(ended.queue));
    ended.queue->close();  // a session that ended keeps its entry

    // Neither path nor selection differs from the initial state, so the new markdown is stored but
    // nothing is sent.
    ide_update_state(handle, page_state(std::nullopt, "edit only", std::nullopt));
    EXPECT_TRUE(a.received().empty());
    EXPECT_EQ(handle.shared->editor_state()->markdown, "edit only");

    // Path and selection change together and still produce a single message.
    ide_update_state(handle, page_state("/d/a.md", "x", "abc"));
    EXPECT_EQ(
        a.received(),
        std::vector<std::string>{
            R"({"jsonrpc":"2.0","method":"selection_changed","params":{"filePath":"/d/a.md","fileUrl":"file:///d/a.md","lineCount":1,"selection":{"end":{"character":3,"line":0},"isEmpty":false,"start":{"character":0,"line":0}},"text":"abc"}})"});

    ide_update_state(handle, page_state("/d/a.md", "x changed", "abc"));
    EXPECT_TRUE(a.received().empty());

    // Losing the selection sends two messages in a fixed order: selection_changed with an empty
    // range, then selection_removed. Unlike the tool's short answer, the first one still carries
    // the path and a range.
    ide_update_state(handle, page_state("/d/a.md", "x", std::nullopt));
    EXPECT_EQ(
        a.received(),
        (std::vector<std::string>{
            R"({"jsonrpc":"2.0","method":"selection_changed","params":{"filePath":"/d/a.md","fileUrl":"file:///d/a.md","lineCount":0,"selection":{"end":{"character":0,"line":0},"isEmpty":true,"start":{"character":0,"line":0}},"text":""}})",
            R"({"jsonrpc":"2.0","method":"selection_removed","params":{}})"}));

    // The path changes while there was no selection before either, so selection_removed is not
    // sent again.
    ide_update_state(handle, page_state("", "x", std::nullopt));
    EXPECT_EQ(
        a.received(),
        std::vector<std::string>{
            R"({"jsonrpc":"2.0","method":"selection_changed","params":{"filePath":"","fileUrl":"","lineCount":0,"selection":{"end":{"character":0,"line":0},"isEmpty":true,"start":{"character":0,"line":0}},"text":""}})"});
    ide_update_state(handle, page_state(std::nullopt, "x", std::nullopt));
    EXPECT_EQ(a.received().size(), 1u) << "an empty path and no path differ";

    // Closing a queue does not unregister its client. Later updates pass over it without failing
    // and leave no frames in it.
    EXPECT_EQ(handle.shared->client_count(), 2u);
    EXPECT_TRUE(ended.received().empty());
}

TEST(UpdateState, ReplacesEveryFieldAndKeepsEmptyDistinctFromAbsent) {
    IdeHandle handle = disabled_handle();
    EXPECT_EQ(handle.port, 0);
    EXPECT_TRUE(handle.lock_path.empty());
    EXPECT_EQ(handle.shared->auth_token(), "");
    // Fills the optional fields with empty or zero values where it can, so code that took "empty"
    // for "absent" would fail the checks below.
    EditorState full = page_state("", "m", "");
    full.selection_block_type = "h2";
    full.selection_line_count = 0;
    full.selection_start_line = 0;
    full.selection_end_line = 4294967295u;
    full.workspace_folder = "";
    ide_update_state(handle, full);
    auto s = handle.shared->editor_state();
    EXPECT_EQ(s->file_path, std::optional<std::string>(""));
    EXPECT_EQ(s->selection_line_count, std::optional<std::uint32_t>(0));
    EXPECT_EQ(s->selection_block_type, std::optional<std::string>("h2"));
    EXPECT_EQ(s->workspace_folder, std::optional<std::string>(""));
    // The second update must clear what the first one set; merging the new state into the old
    // would leave values behind.
    ide_update_state(handle, page_state(std::nullopt, "", std::nullopt));
    s = handle.shared->editor_state();
    // Tests whether each optional holds anything, not what it holds, so a leftover empty string or
    // zero would also be caught.
    EXPECT_FALSE(s->file_path || s->selection_text || s->selection_block_type || s->selection_line_count ||
                 s->selection_start_line || s->selection_end_line || s->workspace_folder);
}

// The markdown is built from the path, so a reader that saw the path of one update with the
// markdown of another would notice the mismatch and count it. The initial state has no path and is
// skipped.
TEST(UpdateState, ConcurrentReadersSeeWholeStatesOnly) {
    IdeHandle handle = disabled_handle();
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::thread reader([&] {
        while (!stop) {
            // Both fields are read through this one result. Fetching the state twice could
            // straddle an update and report a mismatch that is not there.
            const auto s = handle.shared->editor_state();
            if (s->file_path && s->markdown != "doc of " + *s->file_path) ++mixed;
        }
    });
    for (int k = 0; k < 5000; ++k) {
        const std::string path = "/p" + std::to_string(k);
        ide_update_state(handle, page_state(path, "doc of " + path, std::nullopt));
    }
    // Must come before the join, since the reader loops until it sees the flag. The count is final
    // once the thread has ended.
    stop = true;
    reader.join();
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(handle.shared->editor_state()->file_path, "/p4999");
}

}  // namespace
}  // namespace oradel::ide
