// Presses a program's window close button the way a window manager does: a
// WM_DELETE_WINDOW message to each top-level window of the given process.
// Usage: oradel_close_window <pid>. Exits 0 when a window was asked.

#include "x_window.h"

#include <X11/Xlib.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <pid>\n", argv[0]);
        return 2;
    }
    oradel_tools::ProgramWindows windows;
    if (!windows.open(argv[1])) return 2;
    Display* d = windows.display();
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
    int asked = 0;
    windows.visit([&](Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(delete_window);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
        asked++;
        return false;
    });
    XSync(d, False);
    return asked > 0 ? 0 : 1;
}
