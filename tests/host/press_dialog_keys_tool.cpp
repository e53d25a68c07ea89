// Answers a program's dialog from the keyboard, as a user does: the dialog with
// the given title gets the input focus and the keys arrive through the X server
// (XTest), so the native dialog itself handles them.
// Usage: oradel_press_dialog_keys <pid> <title> <key>...; a key is an X keysym
// name (Return, Escape, Tab, Left), "Shift+" before it holds Shift.
// Exits 0 when the dialog got the keys, 1 while no such dialog is shown.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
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

std::string title_of(Display* d, Window w) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

// The viewable window of the process with that title, depth first.
Window find_dialog(Display* d, Window w, Atom pid_atom, unsigned long pid, const std::string& title) {
    XWindowAttributes attrs;
    if (has_pid(d, w, pid_atom, pid) && XGetWindowAttributes(d, w, &attrs) && attrs.map_state == IsViewable &&
        title_of(d, w) == title)
        return w;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i) found = find_dialog(d, children[i], pid_atom, pid, title);
        if (children) XFree(children);
    }
    return found;
}

void key(Display* d, KeySym sym, bool down) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down ? True : False, CurrentTime);
    XSync(d, False);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <pid> <title> <key>...\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    const unsigned long pid = std::strtoul(argv[1], nullptr, 10);
    Window w = find_dialog(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WM_PID", False), pid, argv[2]);
    if (!w) {
        std::fprintf(stderr, "no dialog \"%s\" of process %lu\n", argv[2], pid);
        XCloseDisplay(d);
        return 1;
    }
    XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    // The toolkit takes the focus change before the first key.
    usleep(200 * 1000);
    for (int i = 3; i < argc; ++i) {
        const char* name = argv[i];
        const bool shift = std::strncmp(name, "Shift+", 6) == 0;
        if (shift) name += 6;
        const KeySym sym = XStringToKeysym(name);
        if (sym == NoSymbol) {
            std::fprintf(stderr, "unknown key %s\n", name);
            XCloseDisplay(d);
            return 2;
        }
        if (shift) key(d, XK_Shift_L, true);
        key(d, sym, true);
        key(d, sym, false);
        if (shift) key(d, XK_Shift_L, false);
        usleep(50 * 1000);
    }
    XCloseDisplay(d);
    return 0;
}
