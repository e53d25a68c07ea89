/*
 * Creates and configures the one web view that shows the page. The context comes first, with its
 * storage folders, schemes and optional automation, then the content manager with the bridge and
 * the settings, and last the view built from all of them. The signal handlers then keep the view
 * on the application's page, send web addresses to the browser, trim the context menu and tell the
 * application when a new document replaces the old. They share no state but the application
 * pointer, which must outlive the view.
 */
#include "host/gtk/web_view.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "os/user_folders.h"
#include "config/builtin_config.h"
#include "host/asset_address.h"
#include "host/external_open.h"
#include "host/gtk/bridge.h"
#include "host/gtk/gtk_app.h"
#include "host/gtk/image_paste.h"
#include "host/gtk/schemes.h"

namespace oradel::host::gtk {

namespace {

// Without a known cache folder the path falls back to "/.cache" plus the identifier.
std::filesystem::path cache_dir(const config::BuiltInConfig& config) {
    const auto cache = os::xdg_folder("XDG_CACHE_HOME", ".cache").value_or("/.cache");
    return cache / std::string(config.identifier);
}

// Page data and cache get separate "webview" folders, so the cache can be deleted without losing
// what the page stored.
WebKitWebContext* create_context(GtkApp& app) {
    const auto data = app.local_data_dir() / "webview";
    const auto cache = cache_dir(*app.setup().config) / "webview";
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                        "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    // This model keeps WebKit's caching to a minimum, which suits a page that is served from
    // inside the application.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    register_schemes(app, context);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // WebKit knows nothing about custom schemes. Marked as secure, they get the features that
    // browsers reserve for secure origins; marked for CORS, they can be the target of cross-origin
    // requests, as when the page fetches an asset.
    for (std::string_view scheme : {kPageScheme, kAssetScheme}) {
        const std::string name(scheme);
        webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
    }
    return context;
}

// Only the application's own page may be shown in the view; links and dropped
// files never replace it. window.open of a web address goes to the browser.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    // The type tells which class the decision object has, so response decisions must be dealt with
    // before the navigation cast below. Returning FALSE leaves a decision to WebKit's default,
    // TRUE says it has been made here.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
            webkit_policy_decision_ignore(decision);  // no downloads
            return TRUE;
        }
        return FALSE;
    }
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string target = uri ? uri : "";
    // A new window goes on to "create", which hands web addresses to the browser.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
    // Frames inside the page start at about:blank or about:srcdoc, and navigation decisions are
    // made for them too.
    if (is_page_address(target) || target == "about:blank" || target == "about:srcdoc") return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Never a second web view: window.open and target="_blank" links of web
// addresses open in the default browser; anything else is dropped.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string target = uri ? uri : "";
    if (openable_externally(target)) {
        if (auto opened = open_externally(target); !opened)
            std::fprintf(stderr, "cannot open %s: %s\n", target.c_str(), opened.error().c_str());
    }
    // A null result tells WebKit that no window was made.
    return nullptr;
}

// The page's zoom stays at 100 %, whatever keys or wheel say.
void on_zoom_changed(WebKitWebView* view, GParamSpec*, gpointer) {
    // Setting the level raises this same notification again. A change to 1.1 is set back to 1.0,
    // and the second call finds 1.0 and stops; without the comparison it would keep calling
    // itself.
    if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
}

// The editor reads the clipboard; nothing else (camera, location, notifications) is granted.
gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    // Returning TRUE in both cases keeps WebKit's default handling out of it.
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

// A browser's navigation and download entries make no sense in an editor's window.
bool browser_only(WebKitContextMenuAction action) {
    // Items that aren't listed stay in the menu, so an action that a newer WebKit adds will show
    // until it is listed here.
    switch (action) {
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
        case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
        case WEBKIT_CONTEXT_MENU_ACTION_STOP:
        case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
            return true;
        default:
            return false;
    }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*, gpointer) {
    // Removing an item changes the menu's own list, so the loop walks a copy.
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* it = items; it; it = it->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
        if (browser_only(webkit_context_menu_item_get_stock_action(item))) webkit_context_menu_remove(menu, item);
    }
    g_list_free(items);
    // Separators left at the edges or next to each other.
    bool previous_separator = true;
    // A second copy is needed, as the first still names removed items. Starting as if a separator
    // came before drops one at the top. In "Copy, separator, separator, Paste" the first separator
    // stays and sets the flag, the second is removed and leaves the flag set, and Paste clears it.
    items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* it = items; it; it = it->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
        const bool separator = webkit_context_menu_item_is_separator(item);
        if (separator && (previous_separator || !it->next))
            webkit_context_menu_remove(menu, item);
        else
            previous_separator = separator;
    }
    g_list_free(items);
    // TRUE suppresses the menu.
    return webkit_context_menu_get_n_items(menu) == 0;  // nothing left: no menu
}

// Commit is the moment the old document gives way, so clearing earlier would drop events the old
// page could still receive. A reload commits as well, so it takes this path too.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    // A new document has no listeners yet; queued events were for the old one.
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<GtkApp*>(self)->page_replaced();
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
    std::fprintf(stderr, "the page's web process ended (%s); reloading\n",
                 reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "out of memory");
    // The view itself survives the loss of its process. The reload starts a new one, and its
    // commit reaches on_load_changed, which discards the events meant for the lost page.
    webkit_web_view_reload(view);
}

// Lets a WebDriver client drive the application. When a session starts, it is told the product's
// name and version, and its request for a web view is answered with the existing one.
void setup_automation(GtkApp& app, WebKitWebContext* context) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK needs for its
    // cast.
    g_signal_connect(context, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                         auto* app = static_cast<GtkApp*>(data);
                         WebKitApplicationInfo* info = webkit_application_info_new();
                         webkit_application_info_set_name(info, std::string(app->setup().config->product_name).c_str());
                         // A version that doesn't parse is left out, and the session still gets
                         // the name.
                         if (auto v = config::parse_semver(app->setup().config->version))
                             webkit_application_info_set_version(info, v->major, v->minor, v->patch);
                         webkit_automation_session_set_application_info(session, info);
                         webkit_application_info_unref(info);
                         g_signal_connect(session, "create-web-view",
                                          G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                                              // The session gets the main window's view, which is
                                              // null until that window has been created. WebKit
                                              // accepts only a view that was built as controlled
                                              // by automation, as create_page_view does under the
                                              // same setting.
                                              return static_cast<GtkApp*>(data)->view();
                                          }),
                                          app);
                     }),
                     &app);
}

}  // namespace

// The character after the origin is checked because a bare prefix would also match a longer host
// name: the origin alone or followed by "/index.html" passes, the origin followed by ".example"
// does not. Both the navigation policy and the page scheme's handler rely on this.
bool is_page_address(std::string_view uri) {
    return uri.starts_with(kPageOrigin) && (uri.size() == kPageOrigin.size() || uri[kPageOrigin.size()] == '/');
}

// Returns a view that is set up but still empty; the caller puts it in a window and loads the
// page.
WebKitWebView* create_page_view(GtkApp& app) {
    WebKitWebContext* context = create_context(app);
    if (app.setup().automation) setup_automation(app, context);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The bridge goes into the content manager before the view exists, so it is in place for the
    // first document.
    install_bridge(app, content);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    // The developer tools are available only in automation runs.
    webkit_settings_set_enable_developer_extras(settings, app.setup().automation);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // One document page needs no compositor: composited layers keep their tiles
    // and the GL state in the web process, about 50 MiB at start, for nothing the
    // page draws (no WebGL, no video; the terminal draws with the DOM).
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    // The context, the content manager and the automation flag can be given only at construction,
    // so the view is built through its properties instead of a simpler constructor.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, "settings", settings, "is-controlled-by-automation",
                                              app.setup().automation ? TRUE : FALSE, nullptr));
    g_object_unref(settings);

    // All handlers are connected before the view is returned, so not even the first load gets past
    // the navigation policy.
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &app);
    g_signal_connect(view, "create", G_CALLBACK(on_create), &app);
    g_signal_connect(view, "notify::zoom-level", G_CALLBACK(on_zoom_changed), &app);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), &app);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), &app);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &app);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &app);
    install_image_paste(view);
    return view;
}

}  // namespace oradel::host::gtk
