/*
 * Builds the top-level window from the configured settings, puts the page's web view in it and
 * starts loading the page. Size limits, state and icon are set before the window is shown, so it
 * first appears in its final form.
 */
#include "host/gtk/main_window.h"

#include <string>

#include "config/builtin_config.h"
#include "host/gtk/gtk_app.h"
#include "host/gtk/web_view.h"
#include "host/gtk/window_icon.h"

namespace oradel::host::gtk {

namespace {

// The icon is optional: when decoding fails, the window simply keeps none.
void set_icon(GtkWindow* window) {
    const auto png = window_icon_png();
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return;
    // The image is complete only after the loader is closed. The loader owns the pixbuf, and the
    // window takes its own reference, so releasing the loader afterwards is enough.
    if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window, pixbuf);
    }
    g_object_unref(loader);
}

}  // namespace

MainWindow create_main_window(GtkApp& app) {
    const config::WindowConfig& wc = app.setup().config->main_window;

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* win = GTK_WINDOW(window);
    gtk_window_set_title(win, std::string(wc.title).c_str());
    gtk_window_set_default_size(win, wc.width, wc.height);
    GdkGeometry hints{};
    hints.min_width = wc.min_width;
    hints.min_height = wc.min_height;
    gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(win, wc.resizable);
    gtk_window_set_decorated(win, wc.decorations);
    gtk_window_set_deletable(win, wc.closable);
    gtk_window_set_accept_focus(win, wc.focusable);
    if (wc.center) gtk_window_set_position(win, GTK_WIN_POS_CENTER);
    if (wc.maximized) gtk_window_maximize(win);
    if (wc.fullscreen) gtk_window_fullscreen(win);
    set_icon(win);

    WebKitWebView* view = create_page_view(app);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    // Showing a window doesn't show its children, so the view needs its own call even when the
    // window starts hidden.
    gtk_widget_show(GTK_WIDGET(view));
    if (wc.visible) gtk_widget_show(window);
    if (wc.focus) gtk_widget_grab_focus(GTK_WIDGET(view));

    // Loading comes last, when create_page_view has connected its handlers and they can see the
    // first navigation.
    webkit_web_view_load_uri(view, (std::string(kPageOrigin) + "/" + std::string(wc.url)).c_str());
    return {window, view};
}

}  // namespace oradel::host::gtk
