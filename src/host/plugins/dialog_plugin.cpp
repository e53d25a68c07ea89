// Open, save and message dialogs, answered when the user closes them.

#include "host/app.h"
#include "host/plugins/dialog_requests.h"
#include "host/plugins/plugin_parts.h"

namespace oradel::host {

// Each handler reads the arguments into a request first, and a bad argument rejects the call
// before any dialog opens. The callbacks hold the reply by shared pointer, since the user may
// answer long after the handler has returned.
void register_dialog_plugin(PluginRegistry& registry, std::shared_ptr<NativeUi> ui) {
    registry.add("plugin:dialog|open", [ui](App& app, Invocation inv) {
        auto request = open_request_from(inv.args);
        if (!request) return inv.reply->reject(request.error());
        const bool multiple = request.value().multiple;
        ui->open_dialog(app, request.value(), [reply = inv.reply, multiple](std::vector<std::string> paths) {
            // No paths means that nothing was chosen, which the page sees as null and not as an
            // empty list.
            if (paths.empty()) return reply->resolve_null();
            if (multiple) return reply->resolve(nlohmann::json(std::move(paths)));
            // Without multiple the page gets a bare string: "/a.txt", not ["/a.txt"].
            reply->resolve(nlohmann::json(std::move(paths.front())));
        });
    });
    registry.add("plugin:dialog|save", [ui](App& app, Invocation inv) {
        auto request = save_request_from(inv.args);
        if (!request) return inv.reply->reject(request.error());
        ui->save_dialog(app, request.value(), [reply = inv.reply](std::optional<std::string> path) {
            // A dialog closed without a path is answered with null, not rejected.
            if (!path) return reply->resolve_null();
            reply->resolve(nlohmann::json(std::move(*path)));
        });
    });
    registry.add("plugin:dialog|message", [ui](App& app, Invocation inv) {
        auto request = message_request_from(inv.args);
        if (!request) return inv.reply->reject(request.error());
        ui->message_dialog(app, request.value(), [reply = inv.reply](std::string answer) {
            reply->resolve(nlohmann::json(std::move(answer)));
        });
    });
}

}  // namespace oradel::host
