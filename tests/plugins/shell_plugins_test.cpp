// Dialogs, clipboard, process, app and window commands with a fake dialog and
// clipboard backend, and the set of keys the plug-ins serve.

#include <gtest/gtest.h>

#include "config/builtin_config.h"
#include "config/permission_access.h"
#include "host/plugins/dialog_requests.h"
#include "host/plugins/native_ui.h"
#include "host/plugins/plugins.h"
#include "tests/plugins/fake_app.h"

using namespace oradel;
using namespace oradel::testing;

namespace {

// Stands in for the user. The dialog methods keep the request they were given and call done before
// they return, so a test sets the answer first, runs the command and can then inspect the request.
class FakeUi : public host::NativeUi {
public:
    void open_dialog(host::App&, const host::OpenDialogRequest& request,
                     std::function<void(std::vector<std::string>)> done) override {
        last_open = request;
        done(open_answer);
    }
    void save_dialog(host::App&, const host::SaveDialogRequest& request,
                     std::function<void(std::optional<std::string>)> done) override {
        last_save = request;
        done(save_answer);
    }
    void message_dialog(host::App&, const host::MessageDialogRequest& request,
                        std::function<void(std::string)> done) override {
        last_message = request;
        // A closed dialog gives the answer that the request itself names for that case. Otherwise
        // press must be a valid index, since at() throws beyond the last button.
        done(press < 0 ? request.dismissed_answer : request.buttons.at(press).answer);
    }
    // Reads and writes share one string, so written text comes back on the next read.
    void read_clipboard_text(std::function<void(Result<std::string>)> done) override { done(clipboard); }
    Result<void> write_clipboard_text(const std::string& text) override {
        clipboard = text;
        return {};
    }

    // Left empty, this acts as a cancelled dialog, and the open command then answers null.
    std::vector<std::string> open_answer;
    // Without a value the save dialog counts as cancelled.
    std::optional<std::string> save_answer;
    int press = 0;  // index of the pressed button; -1 closes the dialog
    std::string clipboard;
    // The requests as the plug-ins built them from JSON, so tests can check how the arguments were
    // understood.
    host::OpenDialogRequest last_open;
    host::SaveDialogRequest last_save;
    host::MessageDialogRequest last_message;
};

class ShellPluginsTest : public ::testing::Test {
protected:
    // The members are built in the order of their declaration: dir precedes app, which takes its
    // path, and registry exists before the body fills it. The test keeps its own pointer to the
    // fake, so answers can be changed after registration.
    ShellPluginsTest() : app(dir.path()), ui(std::make_shared<FakeUi>()) {
        host::register_plugins(registry, host::default_plugin_options(dir.path() / "oradel"), ui);
    }
    // Goes through the registry by key, as a named command with JSON arguments. Without args it
    // sends an empty object, not null.
    Answer run(const std::string& key, nlohmann::json args = nlohmann::json::object()) {
        return call(registry, app, key, std::move(args));
    }

    TempDir dir;
    FakeApp app;
    std::shared_ptr<FakeUi> ui;
    host::PluginRegistry registry;
};

}  // namespace

TEST_F(ShellPluginsTest, PageKeysAreServedAndAllowed) {
    // Keys that need both halves: a command in the registry and a grant in the policy. The two are
    // looked up separately, so adding a command takes a change to each.
    const std::vector<std::string> keys = {"plugin:updater|check",
                                           "plugin:updater|download_and_install",
                                           "plugin:process|exit",
                                           "plugin:process|restart",
                                           "plugin:clipboard-manager|read_text",
                                           "plugin:clipboard-manager|write_text",
                                           "plugin:dialog|open",
                                           "plugin:dialog|save",
                                           "plugin:dialog|message",
                                           "plugin:fs|read_text_file",
                                           "plugin:fs|write_text_file",
                                           "plugin:fs|write_file",
                                           "plugin:fs|exists",
                                           "plugin:fs|mkdir",
                                           "plugin:fs|remove",
                                           "plugin:app|version",
                                           "plugin:app|name",
                                           "plugin:window|internal_toggle_maximize"};
    auto policy = host::main_window_access_policy();
    for (const auto& key : keys) {
        EXPECT_NE(registry.find(key), nullptr) << key;
        EXPECT_TRUE(policy->allows(key)) << key;
    }
    // Granted keys that name no command of ours stay unserved: the bridge answers "not found".
    for (const char* key : {"plugin:fs|scope-app-index", "plugin:fs|scope-app-recursive", "plugin:fs|read_dir",
                            "plugin:updater|download", "plugin:app|identifier"}) {
        EXPECT_TRUE(policy->allows(key)) << key;
        EXPECT_EQ(registry.find(key), nullptr) << key;
    }
    // Keys outside the grants, which the policy has to turn down by name.
    for (const char* key : {"plugin:fs|rename", "plugin:clipboard-manager|read_image", "plugin:window|set_title"})
        EXPECT_FALSE(policy->allows(key)) << key;
}

TEST_F(ShellPluginsTest, AppProcessAndWindow) {
    EXPECT_EQ(run("plugin:app|version").json(), "0.1.12");
    EXPECT_EQ(run("plugin:app|name").json(), "oradel");

    // The text member is the raw answer, so a command without a result shows as the word null,
    // while json() gives the parsed value.
    EXPECT_EQ(run("plugin:window|internal_toggle_maximize").text, "null");
    EXPECT_EQ(app.maximize_toggles, 1);

    EXPECT_EQ(run("plugin:process|restart").text, "true");
    EXPECT_EQ(app.restarts, 1);
    // Makes the fake app decline to restart, which the command passes on as false rather than as
    // an error.
    app.stays_on_restart = true;
    EXPECT_EQ(run("plugin:process|restart").text, "false");
    app.stays_on_restart = false;
    // Restarting must not set an exit code. The field is still empty here, so the 3 below can only
    // come from the exit command.
    EXPECT_FALSE(app.exit_code);
    EXPECT_EQ(run("plugin:process|exit", {{"code", 3}}).text, "null");
    EXPECT_EQ(app.exit_code, 3);
    // Without a code the command exits with 0. The 3 from the call before makes sure that 0 was
    // really set.
    EXPECT_EQ(run("plugin:process|exit").text, "null");
    EXPECT_EQ(app.exit_code, 0);
    // A number written as a string is refused, not converted.
    EXPECT_FALSE(run("plugin:process|exit", {{"code", "1"}}).ok);
}

TEST_F(ShellPluginsTest, Clipboard) {
    // An empty clipboard reads as an empty string, not as null.
    EXPECT_EQ(run("plugin:clipboard-manager|read_text").json(), "");
    EXPECT_EQ(run("plugin:clipboard-manager|write_text", {{"text", "ls -la\n"}}).text, "null");
    EXPECT_EQ(run("plugin:clipboard-manager|read_text").json(), "ls -la\n");
    auto missing = run("plugin:clipboard-manager|write_text");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.text, "missing required key text");
}

TEST_F(ShellPluginsTest, OpenAndSaveDialogs) {
    const nlohmann::json markdown = {{"name", "Markdown"}, {"extensions", {"md", "markdown", "txt"}}};
    // The fake has no answer yet, so this is the cancelled case; the filters are still passed on
    // and checked below.
    EXPECT_EQ(run("plugin:dialog|open", {{"options", {{"filters", {markdown}}, {"multiple", false}}}}).text, "null");
    ASSERT_EQ(ui->last_open.filters.size(), 1u);
    EXPECT_EQ(ui->last_open.filters[0].name, "Markdown");
    EXPECT_EQ(ui->last_open.filters[0].extensions, (std::vector<std::string>{"md", "markdown", "txt"}));

    // A single choice comes back as a plain string, for files and folders alike. Only the call
    // with multiple set, further down, gets an array.
    ui->open_answer = {"/home/ana/a.md"};
    EXPECT_EQ(run("plugin:dialog|open", {{"options", {{"directory", false}}}}).json(), "/home/ana/a.md");
    ui->open_answer = {"/home/ana/docs"};
    EXPECT_EQ(run("plugin:dialog|open", {{"options", {{"directory", true}, {"title", "Folder"}}}}).json(),
              "/home/ana/docs");
    EXPECT_TRUE(ui->last_open.directory);
    EXPECT_EQ(ui->last_open.title, "Folder");
    ui->open_answer = {"/a.md", "/b.md"};
    EXPECT_EQ(run("plugin:dialog|open", {{"options", {{"multiple", true}}}}).json(),
              (nlohmann::json{"/a.md", "/b.md"}));
    // Filters must be a list, so a bare string fails the command.
    EXPECT_FALSE(run("plugin:dialog|open", {{"options", {{"filters", "md"}}}}).ok);

    EXPECT_EQ(run("plugin:dialog|save", {{"options", {{"defaultPath", "/home/ana/document.md"}}}}).text, "null");
    EXPECT_EQ(ui->last_save.default_path, "/home/ana/document.md");
    ui->save_answer = "/home/ana/b.md";
    // The options may be left out altogether.
    EXPECT_EQ(run("plugin:dialog|save").json(), "/home/ana/b.md");
}

TEST_F(ShellPluginsTest, MessageDialogAnswers) {
    struct Row {
        // The arguments as the page sends them, with buttons given as a name, as custom labels or
        // through the separate label keys.
        nlohmann::json args;
        int press;
        // The button labels expected in the request, from left to right as press counts them.
        std::vector<std::string> labels;
        const char* answer;
    };
    // In the YesNoCancel row press is 1, which picks the second button, and the answer is No. In
    // the rows with -1 the dialog is closed: YesNo then answers No, custom labels answer with the
    // second one, Keep, and a lone Ok still answers Ok.
    const Row rows[] = {
        {{{"message", "Saved"}}, 0, {"Ok"}, "Ok"},
        {{{"message", "Saved"}}, -1, {"Ok"}, "Ok"},
        {{{"message", "Delete?"}, {"buttons", "OkCancel"}}, 1, {"Ok", "Cancel"}, "Cancel"},
        {{{"message", "Delete?"}, {"buttons", "YesNo"}}, -1, {"Yes", "No"}, "No"},
        {{{"message", "Quit?"}, {"buttons", "YesNoCancel"}}, 1, {"Yes", "No", "Cancel"}, "No"},
        {{{"message", "Delete?"}, {"buttons", {{"OkCancelCustom", {"Delete", "Cancel"}}}}},
         0,
         {"Delete", "Cancel"},
         "Delete"},
        {{{"message", "Delete?"}, {"buttons", {{"OkCancelCustom", {"Delete", "Keep"}}}}},
         -1,
         {"Delete", "Keep"},
         "Keep"},
        {{{"message", "Done"}, {"buttons", {{"OkCustom", "Fine"}}}}, 0, {"Fine"}, "Fine"},
        {{{"message", "Delete?"}, {"okButtonLabel", "Delete"}, {"cancelButtonLabel", "Cancel"}},
         0,
         {"Delete", "Cancel"},
         "Delete"},
        {{{"message", "Go?"}, {"yesButtonLabel", "Go"}, {"noButtonLabel", "Stay"}}, 1, {"Go", "Stay"}, "Stay"},
    };
    for (const auto& row : rows) {
        // Set before the command runs, because the fake answers during the call.
        ui->press = row.press;
        auto answer = run("plugin:dialog|message", row.args);
        // Stops the test here on an error, whose text is a plain message and not the JSON that the
        // next line parses.
        ASSERT_TRUE(answer.ok) << row.args.dump() << ": " << answer.text;
        EXPECT_EQ(answer.json(), row.answer) << row.args.dump();
        std::vector<std::string> labels;
        for (const auto& b : ui->last_message.buttons) labels.push_back(b.label);
        EXPECT_EQ(labels, row.labels) << row.args.dump();
    }

    // The last row left 1 here, which would be out of range for a dialog with a single Ok button.
    ui->press = 0;
    ASSERT_TRUE(
        run("plugin:dialog|message", {{"message", "Delete image?"}, {"title", "Delete image"}, {"kind", "warning"}})
            .ok);
    EXPECT_EQ(ui->last_message.title, "Delete image");
    EXPECT_EQ(ui->last_message.message, "Delete image?");
    EXPECT_EQ(ui->last_message.kind, host::MessageKind::warning);

    // For a failed command the answer's text is the error message itself, naming the offending
    // value where there is one. A custom pair with one label is rejected for its count.
    const std::pair<nlohmann::json, const char*> bad[] = {
        {nlohmann::json::object(), "missing required key message"},
        {{{"message", "x"}, {"kind", "loud"}}, "unknown dialog kind loud"},
        {{{"message", "x"}, {"buttons", "Maybe"}}, "unknown dialog buttons Maybe"},
        {{{"message", "x"}, {"buttons", {{"OkCancelCustom", {"only one"}}}}},
         "invalid dialog buttons: wrong number of labels"},
    };
    for (const auto& [args, error] : bad) EXPECT_EQ(run("plugin:dialog|message", args).text, error);
}

TEST(PluginOptions, TestBuildsMayPointTheUpdaterElsewhere) {
    ::setenv("ORADEL_UPDATER_ENDPOINT", "http://127.0.0.1:9/oradel/latest.json", 1);
    ::setenv("ORADEL_UPDATER_PUBKEY", "cHVia2V5", 1);
    // The variables are read when this function is called, so they must be set before it. Setting
    // them with a last argument of 1 replaces values the environment already had.
    auto options = host::default_plugin_options("/opt/oradel/oradel");
    EXPECT_EQ(options.program_path, "/opt/oradel/oradel");
    EXPECT_EQ(options.updater_endpoint, "http://127.0.0.1:9/oradel/latest.json");
    EXPECT_EQ(options.updater_pubkey, "cHVia2V5");
    ::unsetenv("ORADEL_UPDATER_ENDPOINT");
    ::unsetenv("ORADEL_UPDATER_PUBKEY");
    // With the variables gone, a second call falls back to the built-in configuration, which shows
    // that the first result was not kept. Removing them also keeps them from later tests in the
    // same process.
    options = host::default_plugin_options("/opt/oradel/oradel");
    EXPECT_EQ(options.updater_endpoint, config::builtin_config().updater.endpoint);
    // Also pins the end of the built-in address, which the comparison with the configuration alone
    // would let change unnoticed.
    EXPECT_TRUE(options.updater_endpoint.ends_with("/oradel/latest.json"));
    EXPECT_EQ(options.updater_pubkey, config::builtin_config().updater.pubkey);
}
