/*
 * Answers the web view's requests for the two custom schemes. Page requests are served on the main
 * thread from the embedded assets, or from the application's stored event bodies when the path has
 * the event prefix. Asset requests open the file on the thread pool and come back to the main
 * thread to answer. Both paths end in finish_stream or finish_error, so each request gets one
 * answer.
 */
#include "host/gtk/schemes.h"

#include <libsoup/soup.h>

#include <charconv>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/post.hpp>

#include "host/asset_address.h"
#include "host/gtk/file_stream.h"
#include "host/gtk/gtk_app.h"
#include "host/gtk/web_view.h"
#include "host/page_server.h"

namespace oradel::host::gtk {

namespace {

// Answers with the stream (taken) of `size` bytes.
void finish_stream(WebKitURISchemeRequest* request, GInputStream* stream, gint64 size, const std::string& media_type,
                   bool cors) {
    // The response holds its own reference to the stream, so the caller's can be dropped at the
    // end. The size must match what the stream delivers.
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_content_type(response, media_type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", media_type.c_str());
    // Assets have another origin than the page, and without this header the page's script could
    // not read what it fetches from them.
    if (cors) soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

// The body is moved to the heap before its address is taken, because a short string keeps its
// characters inside the object and they would move with it. The string is deleted when the last
// reference to the bytes goes, which may be long after this returns.
void finish(WebKitURISchemeRequest* request, std::string body, const std::string& media_type) {
    auto* heap = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        heap->data(), heap->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, heap);
    finish_stream(request, g_memory_input_stream_new_from_bytes(bytes), static_cast<gint64>(g_bytes_get_size(bytes)),
                  media_type, false);
    g_bytes_unref(bytes);
}

void finish_error(WebKitURISchemeRequest* request, GIOErrorEnum code, const std::string& text) {
    GError* error = g_error_new_literal(G_IO_ERROR, code, text.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* app = static_cast<GtkApp*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // The scheme handler also gets addresses with the right scheme but another host; these are
    // refused.
    if (!uri || !is_page_address(uri)) {
        finish_error(request, G_IO_ERROR_NOT_FOUND, std::string("not the application's page: ") + (uri ? uri : ""));
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (path && std::string_view(path).starts_with(kEventBodyPath)) {
        const std::string_view digits = std::string_view(path).substr(kEventBodyPath.size());
        std::uint64_t id = 0;
        const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), id);
        std::optional<std::string> body;
        // The whole rest of the path must be a number: after the prefix, "12" asks for body 12,
        // while "12x", an empty rest or a number beyond 64 bits counts as no such delivery. Taking
        // the body removes it, so a second fetch of 12 fails too.
        if (parsed.ec == std::errc() && parsed.ptr == digits.data() + digits.size()) body = app->take_event_body(id);
        if (body)
            finish(request, std::move(*body), "application/octet-stream");
        else
            finish_error(request, G_IO_ERROR_NOT_FOUND, std::string("no such delivery: ") + path);
        return;
    }
    auto page = serve_page(*app->setup().assets, path ? path : "/");
    if (!page) {
        finish_error(request, G_IO_ERROR_NOT_FOUND, page.error());
        return;
    }
    finish(request, std::move(page.value().body), page.value().media_type);
}

// Local files are opened off the main thread; the answer goes back on it and
// streams the file, so memory stays bounded whatever its size.
void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* app = static_cast<GtkApp*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    auto path = asset_path_from_address(uri ? uri : "");
    if (!path) {
        finish_error(request, G_IO_ERROR_INVALID_ARGUMENT, std::string("not an asset address: ") + (uri ? uri : ""));
        return;
    }
    // The answer comes after this handler has returned, so the request needs a reference of its
    // own until then.
    g_object_ref(request);
    // The path is copied into the task, since the local one is gone by the time a pool thread runs
    // it.
    boost::asio::post(app->runtime(), [app, request, path = *path] {
        // run_on_main takes a std::function, which needs a copyable callable; the shared pointer
        // makes it so whatever the result holds.
        auto file = std::make_shared<Result<LocalFile>>(open_local_file(path));
        app->run_on_main([request, file] {
            if (file->ok())
                finish_stream(request, local_file_stream(file->value()), static_cast<gint64>(file->value().size),
                              file->value().media_type, true);
            else
                finish_error(request, G_IO_ERROR_NOT_FOUND, file->error());
            // Balances the reference taken before posting, after success and failure alike.
            g_object_unref(request);
        });
    });
}

}  // namespace

// The application is passed as a bare pointer with no destroy callback, so it must outlive the
// context.
void register_schemes(GtkApp& app, WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, std::string(kPageScheme).c_str(), on_page_request, &app, nullptr);
    webkit_web_context_register_uri_scheme(context, std::string(kAssetScheme).c_str(), on_asset_request, &app, nullptr);
}

}  // namespace oradel::host::gtk
