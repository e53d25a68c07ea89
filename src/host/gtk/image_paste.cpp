/*
 * Turns a paste keystroke into a script run in the page. The key handler claims the key only when
 * the clipboard holds an image; the image arrives later in a callback, which encodes it as PNG,
 * adds any text and evaluates a script that dispatches the paste event. The script's boolean
 * result decides whether the ordinary paste still has to run. Once the key is claimed, every
 * failure on the way must end in that ordinary paste, or the keystroke would do nothing.
 */
#include "host/gtk/image_paste.h"

#include <cstring>
#include <string>

namespace oradel::host::gtk {

namespace {

// Ctrl+V by the key's place on the keyboard, so another layout pastes too.
bool is_paste_shortcut(GdkEventKey* event) {
    // The mask drops Caps Lock and Num Lock, so they don't spoil the shortcut, while Ctrl+Shift+V
    // fails the exact comparison.
    const auto mods = event->state & gtk_accelerator_get_default_mod_mask();
    if (mods != GDK_CONTROL_MASK) return false;
    guint keyval = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
    // Translating with no modifiers in layout group 0 gives the key's symbol in the first layout:
    // with a Cyrillic second layout active, the V key still yields v. If there is no translation,
    // the event's own symbol is used.
    if (!gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, static_cast<GdkModifierType>(0), 0,
                                             &keyval, nullptr, nullptr, nullptr))
        keyval = event->keyval;
    return gdk_keyval_to_lower(keyval) == GDK_KEY_v;
}

// The clipboard's text travels along (base64 of its UTF-8), so a focused
// terminal that reads only text still pastes it.
std::string paste_script(const gchar* base64_png, const gchar* base64_text) {
    // Both arguments are pasted unescaped into single-quoted literals, which works only because
    // the base64 alphabet has no quote or backslash.
    std::string script =
        "(() => {"
        "const bytes = (t) => { const s = atob(t); const b = new Uint8Array(s.length);"
        " for (let i = 0; i < s.length; i++) b[i] = s.charCodeAt(i); return b; };"
        "const dt = new DataTransfer();"
        "dt.items.add(new File([bytes('";
    script += base64_png;
    script += "')], 'image.png', { type: 'image/png' }));";
    if (base64_text) {
        script += "dt.setData('text/plain', new TextDecoder().decode(bytes('";
        script += base64_text;
        script += "')));";
    }
    // dispatchEvent returns after the listeners have run, so defaultPrevented already says whether
    // one took the paste.
    script +=
        "const e = new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true });"
        "(document.activeElement || document.body).dispatchEvent(e);"
        "return e.defaultPrevented;"
        "})()";
    return script;
}

void ordinary_paste(WebKitWebView* view) {
    webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_PASTE);
}

void on_script_done(GObject* source, GAsyncResult* result, gpointer) {
    auto* view = WEBKIT_WEB_VIEW(source);
    GError* error = nullptr;
    bool taken = false;
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(view, result, &error)) {
        taken = jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
        g_object_unref(value);
    }
    if (error) g_error_free(error);
    if (!taken) ordinary_paste(view);
}

void on_image(GtkClipboard* clipboard, GdkPixbuf* pixbuf, gpointer data) {
    auto* view = WEBKIT_WEB_VIEW(data);
    gchar* png = nullptr;
    gsize size = 0;
    // The image can be gone or unreadable by now.
    if (!pixbuf || !gdk_pixbuf_save_to_buffer(pixbuf, &png, &size, "png", nullptr, nullptr)) {
        ordinary_paste(view);
        g_object_unref(view);
        return;
    }
    gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(png), size);
    g_free(png);
    // Waiting for the text runs the main loop, so other events may be handled here; the reference
    // from on_key_press keeps the view alive meanwhile.
    gchar* text = gtk_clipboard_wait_for_text(clipboard);
    gchar* base64_text = text ? g_base64_encode(reinterpret_cast<const guchar*>(text), strlen(text)) : nullptr;
    g_free(text);
    const std::string script = paste_script(base64, base64_text);
    g_free(base64);
    g_free(base64_text);
    webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, on_script_done, nullptr);
    g_object_unref(view);
}

gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
    if (!is_paste_shortcut(event)) return FALSE;
    GtkClipboard* clipboard = gtk_widget_get_clipboard(widget, GDK_SELECTION_CLIPBOARD);
    if (!gtk_clipboard_wait_is_image_available(clipboard)) return FALSE;
    // The reference is dropped on both ways out of on_image.
    gtk_clipboard_request_image(clipboard, on_image, g_object_ref(widget));
    return TRUE;
}

}  // namespace

void install_image_paste(WebKitWebView* view) {
    g_signal_connect(view, "key-press-event", G_CALLBACK(on_key_press), nullptr);
}

}  // namespace oradel::host::gtk
