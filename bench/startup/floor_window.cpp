// The floor for the start-up benchmark: the least a WebKitGTK program does to
// show a static page in a window, drivable by WebKitWebDriver like the editor.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

namespace {

const char* kPage =
    "<!doctype html><html><head><meta charset='utf-8'><title>floor</title></head>"
    "<body><h1>Notes</h1><p>A static page with a heading and a paragraph.</p></body></html>";

// A global, because the handler below is a lambda turned into a plain function pointer and so
// cannot capture anything. main sets it before the main loop starts.
WebKitWebView* the_view = nullptr;

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "floor");
    webkit_automation_session_set_application_info(session, info);
    // The session holds its own reference to the info, so the one made here is given back.
    webkit_application_info_unref(info);
    // When the driver asks for a web view it gets the one already in the window, so it drives the
    // page that is on show.
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer) -> WebKitWebView* { return the_view; }),
                     nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the loop below because GTK takes its own options out of argv and lowers argc.
    gtk_init(&argc, &argv);
    bool automation = false;
    bool no_compositing = false;  // drawn the way the program draws its page
    for (int i = 1; i < argc; i++) {
        automation = automation || std::strcmp(argv[i], "--automation") == 0;
        no_compositing = no_compositing || std::strcmp(argv[i], "--no-compositing") == 0;
    }

    WebKitWebContext* context = webkit_web_context_new();
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
    }
    // Both properties can only be given while the view is being constructed, which is why it is
    // made with g_object_new and not changed afterwards.
    the_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation",
                                            automation ? TRUE : FALSE, nullptr));
    // Set before the page is loaded, so that no part of it is drawn with acceleration.
    if (no_compositing)
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(the_view),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(the_view));
    // Closing the window ends gtk_main, and with it the program.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    // This only starts the load; the work goes on inside gtk_main.
    webkit_web_view_load_html(the_view, kPage, "about:blank");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
