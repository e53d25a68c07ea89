// Clipboard text for the terminal's paste.

#include "host/app.h"
#include "host/plugins/plugin_args.h"
#include "host/plugins/plugin_parts.h"

namespace oradel::host {

// Each handler shares ownership of ui, so it lives as long as the registry keeps them.
void register_clipboard_plugin(PluginRegistry& registry, std::shared_ptr<NativeUi> ui) {
    registry.add("plugin:clipboard-manager|read_text", [ui](App&, Invocation inv) {
        // The text may arrive after this handler has returned, so the callback keeps its own share
        // of the reply.
        ui->read_clipboard_text([reply = inv.reply](Result<std::string> text) {
            if (!text) return reply->reject(text.error());
            reply->resolve(nlohmann::json(std::move(text).value()));
        });
    });
    registry.add("plugin:clipboard-manager|write_text", [ui](App&, Invocation inv) {
        auto text = required_string(inv.args, "text");
        if (!text) return inv.reply->reject(text.error());
        auto written = ui->write_clipboard_text(text.value());
        if (!written) return inv.reply->reject(written.error());
        // The write's outcome is known on return, so the call is answered here, with null for
        // success.
        inv.reply->resolve_null();
    });
}

}  // namespace oradel::host
