/*
 * Connects the page's script messages to the command router and carries the answers back.
 * install_bridge fills in and injects the page script, then registers the message handler. For
 * each message on_message builds an Invocation with its own ScriptReply, checks where the call
 * came from, and either rejects it or routes it. The reply outlives the callback, so a command can
 * be answered later; the answer itself is handed to WebKit on the main thread.
 */
#include "host/gtk/bridge.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "host/gtk/bridge_script.h"
#include "host/gtk/gtk_app.h"
#include "host/gtk/web_view.h"

namespace oradel::host::gtk {

namespace {

// The page script looks this name up as messageHandlers.oradel, so the two must change together.
constexpr const char* kHandlerName = "oradel";

// Answers one WebKit script message, on the main thread, exactly once.
class ScriptReply final : public Reply {
public:
    // Takes its own references to the reply and the context, because WebKit's are only good during
    // the signal callback.
    ScriptReply(GtkApp& app, WebKitScriptMessageReply* reply, JSCContext* context, std::string command)
        : app_(app),
          reply_(webkit_script_message_reply_ref(reply)),
          context_(JSC_CONTEXT(g_object_ref(context))),
          command_(std::move(command)) {}

    ~ScriptReply() override {
        // A handler that dropped its call without answering must not leave the page waiting.
        if (!answered_.exchange(true)) send(envelope_error("Command " + command_ + " ended without an answer"));
        // The lambda captures the pointers and not this, since it may run after the object is
        // gone.
        auto* reply = reply_;
        auto* context = context_;
        app_.run_on_main([reply, context] {
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
    }

    void resolve_json(std::string json_text) override {
        // The exchange lets the first answer win even when two threads race; later ones are
        // ignored.
        if (answered_.exchange(true)) return;
        // The text is spliced in unparsed, so it must be one complete JSON value: true becomes
        // {"ok":true}.
        send("{\"ok\":" + json_text + "}");
    }

    void reject(std::string error_text) override {
        if (answered_.exchange(true)) return;
        send(envelope_error(error_text));
    }

private:
    static std::string envelope_error(const std::string& text) {
        return "{\"err\":" + encode_json(nlohmann::json(text)) + "}";
    }

    void send(std::string envelope) {
        // Each pending answer holds references of its own, so the destructor's release cannot pull
        // the objects from under it.
        auto* reply = webkit_script_message_reply_ref(reply_);
        auto* context = JSC_CONTEXT(g_object_ref(context_));
        app_.run_on_main([reply, context, envelope = std::move(envelope)] {
            JSCValue* value = jsc_value_new_string(context, envelope.c_str());
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
    }

    GtkApp& app_;
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
    std::string command_;
    std::atomic<bool> answered_{false};
};

// A property that is missing or not a string reads as an empty string.
std::string string_property(JSCValue* object, const char* name) {
    JSCValue* value = jsc_value_object_get_property(object, name);
    std::string out;
    if (value && jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        out = text ? text : "";
        g_free(text);
    }
    if (value) g_object_unref(value);
    return out;
}

// The argument text without the copy into a string of ours: a large one (an
// editor-state report) costs the main thread only the engine's own conversion.
void take_args_text(JSCValue* object, Invocation& inv) {
    JSCValue* value = jsc_value_object_get_property(object, "args");
    GBytes* bytes = value && jsc_value_is_string(value) ? jsc_value_to_string_as_bytes(value) : nullptr;
    if (value) g_object_unref(value);
    if (!bytes) return;
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // The view points into the GBytes, which args_owner keeps alive; whoever keeps the view must
    // keep the owner too.
    inv.args_text = std::string_view(data ? data : "", data ? size : 0);
    inv.args_owner = std::shared_ptr<const void>(
        bytes, [](const void* b) { g_bytes_unref(static_cast<GBytes*>(const_cast<void*>(b))); });
}

// Typed arrays do not survive the script message's conversion (they arrive as
// plain objects), so the bridge script sends binary payloads base64-encoded.
std::vector<std::uint8_t> bytes_property(JSCValue* object) {
    std::vector<std::uint8_t> out;
    const std::string text = string_property(object, "bytes64");
    if (text.empty()) return out;
    gsize size = 0;
    guchar* data = g_base64_decode(text.c_str(), &size);
    if (data && size) out.assign(data, data + size);
    g_free(data);
    return out;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* webkit_reply,
                    gpointer data) {
    auto* app = static_cast<GtkApp*>(data);
    Invocation inv;
    if (jsc_value_is_object(message)) inv.command = string_property(message, "cmd");
    // Made before the checks, so that a refused call gets its answer the same way as any other.
    inv.reply = std::make_shared<ScriptReply>(*app, webkit_reply, jsc_value_get_context(message), inv.command);

    // Only the bridge script holds the token, and it runs only in the main
    // frame of our page; a call from any other frame or origin is refused.
    const char* view_uri = app->view() ? webkit_web_view_get_uri(app->view()) : nullptr;
    if (!jsc_value_is_object(message) || string_property(message, "token") != app->bridge_token() || !view_uri ||
        !is_page_address(view_uri)) {
        inv.reply->reject("Command " + inv.command + " refused: not called from the application's page");
        // TRUE tells WebKit that the message is handled and that the reply may come later.
        return TRUE;
    }
    take_args_text(message, inv);
    // A call without argument text counts as one with an empty object.
    if (inv.args_text.empty()) inv.args_json = "{}";
    inv.bytes = bytes_property(message);
    app->router().route(*app, std::move(inv));
    return TRUE;
}

}  // namespace

void install_bridge(GtkApp& app, WebKitUserContentManager* content) {
    std::string source = kBridgeScript;
    // Each placeholder must be present in the script: replace throws when find comes back with
    // npos. Only the first occurrence is filled in.
    source.replace(source.find("@TOKEN@"), std::strlen("@TOKEN@"), app.bridge_token());
    source.replace(source.find("@EVENT_BODY_PATH@"), std::strlen("@EVENT_BODY_PATH@"), kEventBodyPath);
    const std::string page = std::string(kPageOrigin) + "/*";
    const gchar* allow[] = {page.c_str(), nullptr};
    // Document start puts the bridge in place before the page's own scripts run.
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    // Connected before the handler is registered, so that no message can arrive without a
    // receiver.
    g_signal_connect(content, (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                     G_CALLBACK(on_message), &app);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName, nullptr);
}

}  // namespace oradel::host::gtk
