#include <gtest/gtest.h>

#include "host/gtk/gtk_app.h"

namespace oradel::host::gtk {
namespace {

// Without a page the flush drops what it takes; what the test looks at is that
// it ran, which leaves the queue idle so that the next event asks for a flush.
TEST(GtkAppEvents, AnEventAfterAQuietSpellIsFlushedOnTheNextTurnOfTheLoop) {
    GtkApp app(ShellSetup{}, "");
    app.events().listen("pty:data", 1);
    app.emit("pty:data", "q");
    app.emit("pty:data", "r");
    EXPECT_FALSE(app.events().push("pty:data", "s")) << "a flush is already on its way";
    g_main_context_iteration(nullptr, FALSE);
    EXPECT_TRUE(app.events().push("pty:data", "t")) << "the flush waited for more than one turn";
}

}  // namespace
}  // namespace oradel::host::gtk
