// Native file choosers and message dialogs, modal to the main window and
// answered from their "response" signal so the main loop keeps running.

#include <gtk/gtk.h>

#include <cctype>
#include <filesystem>

#include "host/gtk/native_ui.h"

namespace oradel::host {

namespace {

namespace fs = std::filesystem;

// "md" -> "*.[mM][dD]": file choosers match patterns case-sensitively.
std::string case_insensitive_pattern(const std::string& extension) {
    // Digits and other plain characters stand as they are: "7z" becomes "*.7[zZ]".
    std::string pattern = "*.";
    // Read as unsigned char because isalpha and its kin are undefined for negative values, which
    // bytes above 127 could otherwise give.
    for (unsigned char c : extension) {
        if (std::isalpha(c)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(c));
            pattern += static_cast<char>(std::toupper(c));
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            // Brackets make a glob character stand for itself.
            pattern += '[';
            pattern += static_cast<char>(c);
            pattern += ']';
        } else {
            pattern += static_cast<char>(c);
        }
    }
    return pattern;
}

// The chooser takes over each new filter, so none is released here. With an empty list the chooser
// shows every file.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const auto& f : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        // Extensions come without their dot. A lone "*" skips the helper, which would turn it into
        // "*.[*]" and match only names ending in a literal star.
        for (const auto& ext : f.extensions)
            gtk_file_filter_add_pattern(filter, ext == "*" ? "*" : case_insensitive_pattern(ext).c_str());
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

bool is_dir(const std::string& path) {
    std::error_code ec;
    // With the error code a missing or unreadable path counts as no folder instead of throwing.
    return fs::is_directory(path, ec);
}

// A folder opens there; a file path opens its folder with the name filled in.
void apply_default_path(GtkFileChooser* chooser, const std::string& path, bool saving) {
    if (path.empty()) return;
    fs::path p(path);
    if (is_dir(path)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    // A folder that does not exist is passed over, and the chooser keeps its own starting place.
    if (p.has_parent_path() && is_dir(p.parent_path().string()))
        gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
    // Given "/home/me/notes.md" as a file, saving fills in the name "notes.md", while opening
    // selects the file itself. A bare "notes.md" still names a file to save but is ignored when
    // opening, since set_filename needs an absolute path.
    if (saving && p.has_filename())
        gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
    else if (p.is_absolute())
        gtk_file_chooser_set_filename(chooser, path.c_str());
}

// What a chooser needs until it is answered. GTK does not keep a GtkFileChooserNative alive while
// it is shown, so the reference held here does; the response callback drops it and deletes the
// struct.
template <class Done>
struct ChooserCall {
    GtkFileChooserNative* native;
    Done done;
};

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
    std::vector<std::string> paths;
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* item = files; item; item = item->next) {
        // The names and the list belong to the caller: each name is copied, then freed, and the
        // list nodes go last.
        paths.emplace_back(static_cast<char*>(item->data));
        g_free(item->data);
    }
    g_slist_free(files);
    return paths;
}

// The caller owns the one reference returned. An empty title becomes "Save" or "Open", the latter
// for folders too.
GtkFileChooserNative* new_chooser(GtkWindow* parent, const std::string& title, GtkFileChooserAction action,
                                  const char* accept) {
    const char* fallback = action == GTK_FILE_CHOOSER_ACTION_SAVE ? "Save" : "Open";
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(title.empty() ? fallback : title.c_str(), parent, action, accept, "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    return native;
}

}  // namespace

// Returns as soon as the chooser is shown; done runs later from the main loop, with an empty list
// when the user cancels. The request is read only before the return, so it need not outlive the
// call.
void gtk_open_dialog(GtkWindow* parent, const OpenDialogRequest& request,
                     std::function<void(std::vector<std::string>)> done) {
    auto action = request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* native = new_chooser(parent, request.title, action, "_Open");
    auto* chooser = GTK_FILE_CHOOSER(native);
    gtk_file_chooser_set_select_multiple(chooser, request.multiple);
    gtk_file_chooser_set_create_folders(chooser, request.can_create_directories);
    // The filters match file names and have no use when a folder is picked.
    if (!request.directory) add_filters(chooser, request.filters);
    apply_default_path(chooser, request.default_path, false);

    using Call = ChooserCall<std::function<void(std::vector<std::string>)>>;
    // On the heap because the response comes after this function has returned.
    auto* call = new Call{native, std::move(done)};
    g_signal_connect(native, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                         auto* call = static_cast<Call*>(data);
                         std::vector<std::string> paths;
                         if (response == GTK_RESPONSE_ACCEPT) paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
                         // Everything is released before done runs, so it may open another dialog
                         // at once; the callback is moved out first because deleting call would
                         // destroy it.
                         auto done = std::move(call->done);
                         g_object_unref(call->native);
                         delete call;
                         done(std::move(paths));
                     }),
                     call);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

// Works like gtk_open_dialog, but gives one path, or nullopt when the user cancels.
void gtk_save_dialog(GtkWindow* parent, const SaveDialogRequest& request,
                     std::function<void(std::optional<std::string>)> done) {
    GtkFileChooserNative* native = new_chooser(parent, request.title, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save");
    auto* chooser = GTK_FILE_CHOOSER(native);
    // The chooser itself asks before an existing file is accepted, so done hears only of a
    // confirmed choice.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_create_folders(chooser, request.can_create_directories);
    add_filters(chooser, request.filters);
    apply_default_path(chooser, request.default_path, true);

    using Call = ChooserCall<std::function<void(std::optional<std::string>)>>;
    auto* call = new Call{native, std::move(done)};
    g_signal_connect(native, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                         auto* call = static_cast<Call*>(data);
                         std::optional<std::string> path;
                         if (response == GTK_RESPONSE_ACCEPT) {
                             // The name is null when the chosen place has no local path; the
                             // answer is then the same as for a cancel.
                             if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
                                 path = name;
                                 g_free(name);
                             }
                         }
                         auto done = std::move(call->done);
                         g_object_unref(call->native);
                         delete call;
                         done(std::move(path));
                     }),
                     call);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

// Shows the request's buttons and passes on the answer text that belongs to the one pressed. A
// button's response id is its index in request.buttons, which ties the dialog to the answers
// copied below.
void gtk_message_dialog(GtkWindow* parent, const MessageDialogRequest& request, std::function<void(std::string)> done) {
    GtkMessageType type = request.kind == MessageKind::warning ? GTK_MESSAGE_WARNING
                          : request.kind == MessageKind::error ? GTK_MESSAGE_ERROR
                                                               : GTK_MESSAGE_INFO;
    const bool titled = !request.title.empty();
    // Without a title the message moves up into the main text. Both go through "%s", so a percent
    // sign in them is not read as a format.
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                               GTK_BUTTONS_NONE, "%s", titled ? request.title.c_str() : request.message.c_str());
    if (titled) {
        gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", request.message.c_str());
    }
    // Shown right to left in reading order: the affirmative button sits last.
    for (int i = static_cast<int>(request.buttons.size()) - 1; i >= 0; --i)
        gtk_dialog_add_button(GTK_DIALOG(dialog), request.buttons[i].label.c_str(), i);
    // The last button is the safe one (Cancel, No, Stay): Enter and Escape both give it.
    const gint safe = static_cast<gint>(request.buttons.size()) - 1;
    // Three buttons make this id 2. With no buttons it is -1, for which no widget is found and no
    // focus is set.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), safe);
    if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), safe)) gtk_widget_grab_focus(button);

    // Copies of what the response needs, since the request may be gone by then.
    struct Call {
        std::vector<std::string> answers;
        std::string dismissed;
        std::function<void(std::string)> done;
    };
    auto* call = new Call{{}, request.dismissed_answer, std::move(done)};
    for (const auto& button : request.buttons) call->answers.push_back(button.answer);
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
                         auto* call = static_cast<Call*>(data);
                         // With the buttons Save, Discard and Cancel, response 1 gives Discard's
                         // answer. GTK's own responses, such as the one for closing the window,
                         // are negative and give the dismissed answer.
                         std::string answer = response >= 0 && response < static_cast<gint>(call->answers.size())
                                                  ? call->answers[response]
                                                  : call->dismissed;
                         auto done = std::move(call->done);
                         delete call;
                         // GTK holds a toplevel window until it is destroyed, so unlike the file
                         // choosers this dialog needs no reference in its Call. It is gone before
                         // done runs.
                         gtk_widget_destroy(GTK_WIDGET(dialog));
                         done(std::move(answer));
                     }),
                     call);
    gtk_widget_show(dialog);
}

}  // namespace oradel::host
