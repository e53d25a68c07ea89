#pragma once
// The page scheme (the embedded page) and the asset scheme (local files).

#include <webkit2/webkit2.h>

namespace oradel::host::gtk {

class GtkApp;

void register_schemes(GtkApp& app, WebKitWebContext* context);

}  // namespace oradel::host::gtk
