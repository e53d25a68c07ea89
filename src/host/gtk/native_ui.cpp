/*
 * Adapts the plug-ins' dialog and clipboard interface to the GTK functions. Each call passes the
 * request and its completion callback on unchanged; the dialogs also get the main window as their
 * parent.
 */
#include "host/app.h"
#include "host/gtk/native_ui.h"

namespace oradel::host {

namespace {

class GtkNativeUi final : public NativeUi {
public:
    void open_dialog(App& app, const OpenDialogRequest& request,
                     std::function<void(std::vector<std::string>)> done) override {
        gtk_open_dialog(parent(app), request, std::move(done));
    }
    void save_dialog(App& app, const SaveDialogRequest& request,
                     std::function<void(std::optional<std::string>)> done) override {
        gtk_save_dialog(parent(app), request, std::move(done));
    }
    void message_dialog(App& app, const MessageDialogRequest& request, std::function<void(std::string)> done) override {
        gtk_message_dialog(parent(app), request, std::move(done));
    }
    void read_clipboard_text(std::function<void(Result<std::string>)> done) override {
        gtk_read_clipboard_text(std::move(done));
    }
    Result<void> write_clipboard_text(const std::string& text) override { return gtk_write_clipboard_text(text); }

private:
    // The application hands out its window as an untyped pointer, so this cast holds only while
    // that pointer is a GtkWindow. It is null until the main window has been opened.
    static GtkWindow* parent(App& app) { return static_cast<GtkWindow*>(app.native_main_window()); }
};

}  // namespace

std::shared_ptr<NativeUi> gtk_native_ui() { return std::make_shared<GtkNativeUi>(); }

}  // namespace oradel::host
