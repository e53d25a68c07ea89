// Presses Ctrl+V on a program's window as a keyboard does: the window gets the
// input focus and the keys arrive through the X server (XTest), not synthesised
// inside the web view, so the window's own key handlers see them.
// Usage: oradel_press_paste <pid>. Exits 0 when a window got the keys.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool has_pid(Display* d, Window w, Atom pid_atom, unsigned long pid) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success)
        return false;
    bool match = data && count == 1 && *reinterpret_cast<unsigned long*>(data) == pid;
    if (data) XFree(data);
    return match;
}

// The first viewable window of the process, depth first.
Window find_window(Display* d, Window w, Atom pid_atom, unsigned long pid) {
    XWindowAttributes attrs;
    if (has_pid(d, w, pid_atom, pid) && XGetWindowAttributes(d, w, &attrs) && attrs.map_state == IsViewable) return w;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i) found = find_window(d, children[i], pid_atom, pid);
        if (children) XFree(children);
    }
    return found;
}

void key(Display* d, KeySym sym, bool down) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down ? True : False, CurrentTime);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <pid>\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    const unsigned long pid = std::strtoul(argv[1], nullptr, 10);
    Window w = find_window(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WM_PID", False), pid);
    if (!w) {
        std::fprintf(stderr, "no window of process %lu\n", pid);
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
    key(d, XK_Control_L, true);
    key(d, XK_v, true);
    key(d, XK_v, false);
    key(d, XK_Control_L, false);
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}
