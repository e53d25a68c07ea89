// The system clipboard (CLIPBOARD selection) as text.

#include <gtk/gtk.h>

#include "host/gtk/native_ui.h"

namespace oradel::host {

void gtk_read_clipboard_text(std::function<void(Result<std::string>)> done) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    auto* call = new std::function<void(Result<std::string>)>(std::move(done));
    gtk_clipboard_request_text(
        clipboard,
        +[](GtkClipboard*, const gchar* text, gpointer data) {
            auto* done = static_cast<std::function<void(Result<std::string>)>*>(data);
            (*done)(std::string(text ? text : ""));
            delete done;
        },
        call);
}

Result<void> gtk_write_clipboard_text(const std::string& text) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (!clipboard) return fail("the clipboard is not available");
    gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
    // Keeps the text available after the program exits where a clipboard manager runs.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    return {};
}

}  // namespace oradel::host
