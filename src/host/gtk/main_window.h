#pragma once
// The main window from the built-in window settings, hosting the page's web view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace oradel::host::gtk {

class GtkApp;

struct MainWindow {
    GtkWidget* window;
    WebKitWebView* view;
};

MainWindow create_main_window(GtkApp& app);

}  // namespace oradel::host::gtk
