#pragma once
// The window shell's platform plug-ins: updater, process, clipboard, dialogs,
// file access, app and window, and the main window's access policy.
//
// Commands and the argument objects they accept (JSON keys; "?" optional).
// Every handler answers with JSON or rejects with an error text.
//
// updater
//   "plugin:updater|check" {options ignored: headers, timeout, proxy, target, allowDowngrades}
//       -> null when no newer version is offered, else
//          {"rid": n, "currentVersion": "0.1.12", "version": "0.1.13",
//           "date": text|null, "body": notes|null, "rawJson": {the release description}}
//   "plugin:updater|download_and_install" {"rid": n, "onEvent"?: any JSON value}
//       -> null once the signed file has replaced the program (call
//          "plugin:process|restart" next). Progress goes to the page as events
//          named "updater:progress" (see kUpdaterProgressEvent) with payloads
//          {"channel": onEvent, "event": "Started",  "data": {"contentLength": n|null}}
//          {"channel": onEvent, "event": "Progress", "data": {"chunkLength": n}}
//          {"channel": onEvent, "event": "Finished"}
//       The download URL and signature come only from the checked release (rid);
//       the page cannot name them.
// process
//   "plugin:process|exit" {"code"?: integer, default 0} -> null, then the app exits
//   "plugin:process|restart" {} -> null, then the app restarts
// clipboard
//   "plugin:clipboard-manager|read_text" {} -> text ("" when the clipboard holds no text)
//   "plugin:clipboard-manager|write_text" {"text": text, "label"?: ignored} -> null
// dialogs (modal to the main window)
//   "plugin:dialog|open" {"options"?: {"title"?, "defaultPath"?, "multiple"?: bool,
//        "directory"?: bool, "canCreateDirectories"?: bool,
//        "filters"?: [{"name": text, "extensions": [text without dot]}]}}
//       -> null when cancelled; a path text; an array of paths when "multiple"
//   "plugin:dialog|save" {"options"?: {"title"?, "defaultPath"?, "canCreateDirectories"?, "filters"?}}
//       -> null when cancelled, else the chosen path
//   "plugin:dialog|message" {"message": text, "title"?: text, "kind"?: "info"|"warning"|"error",
//        "buttons"?: "Ok"|"OkCancel"|"YesNo"|"YesNoCancel"
//                    | {"OkCustom": label} | {"OkCancelCustom": [ok, cancel]}
//                    | {"YesNoCancelCustom": [yes, no, cancel]},
//        "okButtonLabel"?, "cancelButtonLabel"?, "yesButtonLabel"?, "noButtonLabel"? (same as the custom forms)}
//       -> the chosen button: "Ok" | "Cancel" | "Yes" | "No", or its label when labels were
//          given; closing the dialog chooses the last button ("Cancel"/"No"; "Ok" when alone).
// file access (paths absolute, or "file://" URLs; every path checked against the file scope;
// "options.baseDir" is refused; the work runs off the main thread)
//   "plugin:fs|read_text_file" {"path", "options"?} -> the file's text (invalid UTF-8 is refused)
//   "plugin:fs|write_text_file" {"path", "data"?: text, "options"?: {"append"?, "create"? (default true),
//        "createNew"?, "mode"?}} -> null; the text is "data" or, without it, Invocation::bytes
//   "plugin:fs|write_file" {"path", "options"?: as above} + Invocation::bytes -> null
//   "plugin:fs|exists" {"path", "options"?} -> bool
//   "plugin:fs|mkdir" {"path", "options"?: {"recursive"?, "mode"?}} -> null
//   "plugin:fs|remove" {"path", "options"?: {"recursive"?}} -> null (a link is removed, not followed)
// app
//   "plugin:app|version" {} -> "0.1.12";  "plugin:app|name" {} -> "oradel"
// window
//   "plugin:window|internal_toggle_maximize" {} -> null

#include <filesystem>
#include <memory>
#include <string>

#include "host/access_policy.h"
#include "host/plugin_registry.h"

namespace oradel::host {

class NativeUi;

inline constexpr const char* kUpdaterProgressEvent = "updater:progress";

struct PluginOptions {
    std::filesystem::path program_path;  // recorded at start-up; the updater replaces this file
    std::string updater_endpoint;        // built-in value unless a test build points it elsewhere
    std::string updater_pubkey;          // base64 minisign public-key file
};

// Built-in values; in a test build (ORADEL_TEST_BUILD) the environment variables
// ORADEL_UPDATER_ENDPOINT / ORADEL_UPDATER_PUBKEY may override them.
PluginOptions default_plugin_options(std::filesystem::path program_path);

// Registers every "plugin:..." command the page uses, in the order updater,
// process, clipboard, dialogs, file access, app, window; dialogs and the
// clipboard go through ui.
void register_plugins(PluginRegistry& registry, const PluginOptions& options, std::shared_ptr<NativeUi> ui);

// The access policy of the main window, expanded from the catalogue at start-up.
std::unique_ptr<AccessPolicy> main_window_access_policy();

}  // namespace oradel::host
