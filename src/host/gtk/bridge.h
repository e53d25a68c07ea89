#pragma once
// The command bridge: page calls arrive through a script message handler with
// reply, are checked to come from the application's page, and are routed.

#include <webkit2/webkit2.h>

namespace oradel::host::gtk {

class GtkApp;

void install_bridge(GtkApp& app, WebKitUserContentManager* content);

}  // namespace oradel::host::gtk
