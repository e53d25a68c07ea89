// Presses keys together on a program's topmost window (a dialog above the main
// window first) as a keyboard does: the window gets the input focus and the
// keys arrive through the X server (XTest), not synthesised inside the web
// view, so the window's own key handlers see them.
// Usage: oradel_press_keys [--dialog] <pid> <keysym>... (Control_L v, Return).
// With --dialog it waits up to 10 s for a dialog of the program (a window
// transient for another) and presses the keys there. Exits 0 when a window got the keys.

#include "x_window.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <X11/Xutil.h>
#include <vector>

namespace {

void key(Display* d, KeySym sym, bool down) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down ? True : False, CurrentTime);
}

}  // namespace

using oradel_tools::find_window;

int main(int argc, char** argv) {
    const bool dialog = argc > 1 && std::strcmp(argv[1], "--dialog") == 0;
    const int first = dialog ? 2 : 1;
    if (argc < first + 2) {
        std::fprintf(stderr, "usage: %s [--dialog] <pid> <keysym>...\n", argv[0]);
        return 2;
    }
    std::vector<KeySym> keys;
    for (int i = first + 1; i < argc; ++i) {
        KeySym sym = XStringToKeysym(argv[i]);
        if (sym == NoSymbol) {
            std::fprintf(stderr, "unknown key %s\n", argv[i]);
            return 2;
        }
        keys.push_back(sym);
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    const unsigned long pid = std::strtoul(argv[first], nullptr, 10);
    const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
    Window w = find_window(d, DefaultRootWindow(d), pid_atom, pid);
    for (int tries = 0; dialog && tries < 200; ++tries) {
        Window parent = 0;
        if (w && XGetTransientForHint(d, w, &parent) && parent) break;
        usleep(50 * 1000);
        w = find_window(d, DefaultRootWindow(d), pid_atom, pid);
    }
    Window parent = 0;
    if (!w || (dialog && !(XGetTransientForHint(d, w, &parent) && parent))) {
        std::fprintf(stderr, "no %s of process %lu\n", dialog ? "dialog" : "window", pid);
        XCloseDisplay(d);
        return 1;
    }
    XWindowAttributes attrs;
    XGetWindowAttributes(d, w, &attrs);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), attrs.width / 2, attrs.height / 2, &x, &y, &child);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    for (KeySym sym : keys) key(d, sym, true);
    for (auto sym = keys.rbegin(); sym != keys.rend(); ++sym) key(d, *sym, false);
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}
