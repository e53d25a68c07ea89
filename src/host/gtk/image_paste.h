#pragma once
// WebKitGTK offers the page no image from the system clipboard in its paste
// event. On the paste shortcut, when the clipboard holds an image, the window
// reads it and hands it to the focused element as a paste event carrying one
// PNG file; when nothing on the page takes it, the ordinary paste runs.

#include <webkit2/webkit2.h>

namespace oradel::host::gtk {

void install_image_paste(WebKitWebView* view);

}  // namespace oradel::host::gtk
