#pragma once
// The dialogs and clipboard of the plug-ins, with GTK.

#include "host/plugins/native_ui.h"

typedef struct _GtkWindow GtkWindow;

namespace oradel::host {

void gtk_open_dialog(GtkWindow* parent, const OpenDialogRequest& request,
                     std::function<void(std::vector<std::string>)> done);
void gtk_save_dialog(GtkWindow* parent, const SaveDialogRequest& request,
                     std::function<void(std::optional<std::string>)> done);
void gtk_message_dialog(GtkWindow* parent, const MessageDialogRequest& request, std::function<void(std::string)> done);

void gtk_read_clipboard_text(std::function<void(Result<std::string>)> done);
Result<void> gtk_write_clipboard_text(const std::string& text);

// The NativeUi the program hands the plug-ins.
std::shared_ptr<NativeUi> gtk_native_ui();

}  // namespace oradel::host
