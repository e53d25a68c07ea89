// Presses keys on one window of a program as a keyboard does: the window gets
// the input focus and the keys arrive through the X server (XTest), so native
// dialogs (message boxes, file choosers) can be answered the way a user would.
// Usage: oradel_press_title_keys <pid> <window title> [key...]
// A key is a keysym name (Tab, Return, Escape, Right), a chord (ctrl+a), or
// text:<characters> typed one by one. Exits 0 when the window got the keys.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

bool titled(Display* d, Window w, const char* title) {
    char* name = nullptr;
    if (!XFetchName(d, w, &name) || !name) return false;
    bool match = std::strcmp(name, title) == 0;
    XFree(name);
    return match;
}

// The viewable window of the process with that title, depth first.
Window find_window(Display* d, Window w, Atom pid_atom, unsigned long pid, const char* title) {
    XWindowAttributes attrs;
    if (has_pid(d, w, pid_atom, pid) && titled(d, w, title) && XGetWindowAttributes(d, w, &attrs) &&
        attrs.map_state == IsViewable)
        return w;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i) found = find_window(d, children[i], pid_atom, pid, title);
        if (children) XFree(children);
    }
    return found;
}

void tap(Display* d, KeySym sym, bool ctrl) {
    KeyCode code = XKeysymToKeycode(d, sym);
    bool shift = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
    if (ctrl) XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Control_L), True, CurrentTime);
    if (shift) XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Shift_L), True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Shift_L), False, CurrentTime);
    if (ctrl) XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Control_L), False, CurrentTime);
    XSync(d, False);
    usleep(30'000);
}

bool press(Display* d, const std::string& key) {
    if (key.rfind("text:", 0) == 0) {
        for (unsigned char c : key.substr(5)) tap(d, static_cast<KeySym>(c), false);
        return true;
    }
    bool ctrl = key.rfind("ctrl+", 0) == 0;
    KeySym sym = XStringToKeysym((ctrl ? key.substr(5) : key).c_str());
    if (sym == NoSymbol) {
        std::fprintf(stderr, "unknown key %s\n", key.c_str());
        return false;
    }
    tap(d, sym, ctrl);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <pid> <window title> [key...]\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    const unsigned long pid = std::strtoul(argv[1], nullptr, 10);
    Window w = find_window(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WM_PID", False), pid, argv[2]);
    if (!w) {
        std::fprintf(stderr, "no window \"%s\" of process %lu\n", argv[2], pid);
        XCloseDisplay(d);
        return 1;
    }
    XWindowAttributes attrs;
    XGetWindowAttributes(d, w, &attrs);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), attrs.width / 2, attrs.height / 2, &x, &y, &child);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XRaiseWindow(d, w);
    XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    usleep(100'000);
    int status = 0;
    for (int i = 3; i < argc && status == 0; ++i)
        if (!press(d, argv[i])) status = 2;
    XCloseDisplay(d);
    return status;
}
