// The GTK dialogs and clipboard for real, under Xvfb: buttons are pressed and
// files chosen the way a user's clicks would reach them.

#include <gtk/gtk.h>

#include <fstream>

#include <gtest/gtest.h>

#include "host/gtk/native_ui.h"
#include "tests/plugins/fake_app.h"

using namespace oradel;
using namespace oradel::testing;

namespace {

// Supplies a real window as the dialogs' parent, where the base class gives null. The fixture
// creates and destroys it.
class WindowApp : public FakeApp {
public:
    using FakeApp::FakeApp;
    void* native_main_window() override { return window; }
    GtkWindow* window = nullptr;
};

// Runs the main loop until pred holds or two seconds pass.
template <class Pred>
bool spin_until(Pred pred) {
    // The monotonic clock counts microseconds and is not moved by changes to the system time.
    const gint64 deadline = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
    while (!pred() && g_get_monotonic_time() < deadline) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        // The short sleep gives work outside this thread time to finish without keeping the
        // processor busy. As pred runs many times, it must bear being repeated.
        if (!pred()) g_usleep(2000);
    }
    return pred();
}

// Waits for a visible window of the type, since a dialog may appear only once the main loop runs,
// and gives null after the two seconds. With several matches the last in the list wins. Type must
// be the C struct that belongs to the GType, as the cast checks nothing.
template <class Type>
Type* find_toplevel(GType type) {
    Type* found = nullptr;
    spin_until([&] {
        GList* list = gtk_window_list_toplevels();
        for (GList* item = list; item; item = item->next)
            if (G_TYPE_CHECK_INSTANCE_TYPE(item->data, type) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
                found = static_cast<Type*>(item->data);
        // The list belongs to the caller, but the windows in it do not, so only the list is freed.
        g_list_free(list);
        return found != nullptr;
    });
    return found;
}

// Searches the widget tree depth first and returns the first button whose label is exactly this
// text, or null. A button without a label gives a null text, hence the check before comparing.
GtkButton* button_labelled(GtkWidget* root, const std::string& label) {
    if (GTK_IS_BUTTON(root)) {
        const char* text = gtk_button_get_label(GTK_BUTTON(root));
        if (text && label == text) return GTK_BUTTON(root);
    }
    GtkButton* found = nullptr;
    if (GTK_IS_CONTAINER(root)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(root));
        for (GList* c = children; c && !found; c = c->next) found = button_labelled(GTK_WIDGET(c->data), label);
        g_list_free(children);
    }
    return found;
}

// Counts what is visible now without running the main loop; callers that expect a change wrap it
// in spin_until.
int find_visible_message_dialogs() {
    int count = 0;
    GList* list = gtk_window_list_toplevels();
    for (GList* item = list; item; item = item->next)
        if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) ++count;
    g_list_free(list);
    return count;
}

class GtkUiTest : public ::testing::Test {
protected:
    GtkUiTest() : app(dir.path()) {
        app.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        gtk_widget_show(GTK_WIDGET(app.window));
    }
    // GTK holds its own reference to a toplevel window, so it stays until it is destroyed
    // explicitly.
    ~GtkUiTest() override { gtk_widget_destroy(GTK_WIDGET(app.window)); }

    host::MessageDialogRequest delete_question() {
        host::MessageDialogRequest request;
        request.title = "Delete image";
        request.message = "Delete the file as well?";
        request.kind = host::MessageKind::warning;
        request.buttons = {{"Delete", "Delete"}, {"Cancel", "Cancel"}};
        // One of the button answers, so closing the window counts as choosing not to delete.
        request.dismissed_answer = "Cancel";
        return request;
    }

    TempDir dir;
    WindowApp app;
    std::shared_ptr<host::NativeUi> ui = host::gtk_native_ui();
};

}  // namespace

TEST_F(GtkUiTest, ClipboardTextRoundTrip) {
    ASSERT_TRUE(ui->write_clipboard_text("git status\nпривет"));
    std::optional<Result<std::string>> got;
    // The text arrives through a callback while the main loop runs. The optional tells an answer
    // that has not come yet from one that holds an error.
    ui->read_clipboard_text([&](Result<std::string> text) { got = std::move(text); });
    ASSERT_TRUE(spin_until([&] { return got.has_value(); }));
    ASSERT_TRUE(got->ok());
    EXPECT_EQ(got->value(), "git status\nпривет");
}

TEST_F(GtkUiTest, MessageDialogAnswersTheClickedButton) {
    std::optional<std::string> answer;
    ui->message_dialog(app, delete_question(), [&](std::string a) { answer = std::move(a); });
    auto* dialog = find_toplevel<GtkMessageDialog>(GTK_TYPE_MESSAGE_DIALOG);
    ASSERT_NE(dialog, nullptr);
    // Being modal and tied to the main window keeps the dialog above it and blocks input to it
    // until the question is answered.
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), app.window);
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    auto* button = button_labelled(GTK_WIDGET(dialog), "Delete");
    ASSERT_NE(button, nullptr);
    gtk_button_clicked(button);
    ASSERT_TRUE(spin_until([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, "Delete");
    // The answer alone is not enough: the dialog must also leave the screen.
    EXPECT_TRUE(spin_until([] { return find_visible_message_dialogs() == 0; }));
}

TEST_F(GtkUiTest, ClosingTheMessageDialogGivesTheDismissedAnswer) {
    std::optional<std::string> answer;
    ui->message_dialog(app, delete_question(), [&](std::string a) { answer = std::move(a); });
    auto* dialog = find_toplevel<GtkMessageDialog>(GTK_TYPE_MESSAGE_DIALOG);
    ASSERT_NE(dialog, nullptr);
    // Asks the window to close as its title bar button would. The request is handled by the main
    // loop, so the answer comes only while spinning.
    gtk_window_close(GTK_WINDOW(dialog));
    ASSERT_TRUE(spin_until([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, "Cancel");
}

TEST_F(GtkUiTest, EnterOnTheMessageDialogGivesTheSafeAnswer) {
    std::optional<std::string> answer;
    ui->message_dialog(app, delete_question(), [&](std::string a) { answer = std::move(a); });
    auto* dialog = find_toplevel<GtkMessageDialog>(GTK_TYPE_MESSAGE_DIALOG);
    ASSERT_NE(dialog, nullptr);
    // The focused button takes Enter and the default one is activated below, so both must be
    // Cancel; a stray key press then deletes nothing.
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog)), GTK_WIDGET(button_labelled(GTK_WIDGET(dialog), "Cancel")));
    ASSERT_TRUE(gtk_window_activate_default(GTK_WINDOW(dialog)));
    ASSERT_TRUE(spin_until([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, "Cancel");
}

TEST_F(GtkUiTest, OpenDialogReturnsTheChosenFile) {
    const auto file = dir.path() / "notes.MD";
    std::ofstream(file) << "# notes";
    host::OpenDialogRequest request;
    request.title = "Open";
    request.filters = {{"Markdown", {"md", "markdown", "txt"}}};
    request.default_path = dir.path().string();
    std::optional<std::vector<std::string>> chosen;
    ui->open_dialog(app, request, [&](std::vector<std::string> paths) { chosen = std::move(paths); });
    auto* dialog = find_toplevel<GtkFileChooserDialog>(GTK_TYPE_FILE_CHOOSER_DIALOG);
    ASSERT_NE(dialog, nullptr);
    // The caller owns this list but not the filters in it, so only the list is freed, after the
    // name has been read.
    GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog));
    ASSERT_EQ(g_slist_length(filters), 1u);
    EXPECT_STREQ(gtk_file_filter_get_name(GTK_FILE_FILTER(filters->data)), "Markdown");
    g_slist_free(filters);
    // The folder loads asynchronously; the choice counts once the chooser shows it selected.
    ASSERT_TRUE(spin_until([&] {
        gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(dialog), file.c_str());
        // Returns a new string, or null while nothing is selected. Freeing null is allowed.
        char* selected = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        bool same = selected && file.string() == selected;
        g_free(selected);
        return same;
    }));
    // Sends the response that the accept button would, once the selection is in place; sooner, the
    // dialog could answer without the file.
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(spin_until([&] { return chosen.has_value(); }));
    EXPECT_EQ(*chosen, std::vector<std::string>{file.string()});
}

TEST_F(GtkUiTest, CancelledSaveDialogGivesNothing) {
    host::SaveDialogRequest request;
    request.default_path = (dir.path() / "document.md").string();
    // The outer optional tells whether the callback has run, the inner one whether a path was
    // chosen. Cancelling must fill the outer and leave the inner empty.
    std::optional<std::optional<std::string>> chosen;
    ui->save_dialog(app, request, [&](std::optional<std::string> path) { chosen = std::move(path); });
    auto* dialog = find_toplevel<GtkFileChooserDialog>(GTK_TYPE_FILE_CHOOSER_DIALOG);
    ASSERT_NE(dialog, nullptr);
    char* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(dialog));
    // Only the last part of the default path goes into the name field.
    EXPECT_STREQ(name, "document.md");
    g_free(name);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    ASSERT_TRUE(spin_until([&] { return chosen.has_value(); }));
    EXPECT_FALSE(chosen->has_value());
}

// A main of its own, because GTK must be initialised before a fixture creates its window.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Keeps file choosers inside this process. One shown by the desktop portal would belong to
    // another process, and find_toplevel could not see it. Set before GTK starts, and over any
    // value from the environment.
    g_setenv("GTK_USE_PORTAL", "0", TRUE);
    // Unlike gtk_init, this returns false when there is no display, so the run can fail with a
    // hint on how to start it.
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
