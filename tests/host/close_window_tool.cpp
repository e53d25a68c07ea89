// Presses a program's window close button the way a window manager does: a
// WM_DELETE_WINDOW message to each top-level window of the given process.
// Usage: oradel_close_window <pid>. Exits 0 when a window was asked.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Tells whether the window's pid property equals the given pid. A window without the property
// still yields Success, but with a count of 0, and so does not match.
bool has_pid(Display* d, Window w, Atom pid_atom, unsigned long pid) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success)
        return false;
    // Xlib hands out items of format 32 as longs, whatever the size of a long, hence the cast to
    // unsigned long.
    bool match = data && count == 1 && *reinterpret_cast<unsigned long*>(data) == pid;
    if (data) XFree(data);
    return match;
}

// Walks the window tree depth first and returns how many windows were sent the message. It has to
// go below the root's direct children because window managers usually wrap a program's window in a
// frame of their own.
int ask_to_close(Display* d, Window w, Atom pid_atom, unsigned long pid, Atom protocols, Atom delete_window) {
    int asked = 0;
    if (has_pid(d, w, pid_atom, pid)) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(delete_window);
        e.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        XSendEvent(d, w, False, NoEventMask, &e);
        asked++;
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i) asked += ask_to_close(d, children[i], pid_atom, pid, protocols, delete_window);
        if (children) XFree(children);
    }
    return asked;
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
    int asked = ask_to_close(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WM_PID", False), pid,
                             XInternAtom(d, "WM_PROTOCOLS", False), XInternAtom(d, "WM_DELETE_WINDOW", False));
    // Waits until the server has handled the queued messages before the connection goes away.
    XSync(d, False);
    XCloseDisplay(d);
    // Exit code 1 means that no window carried the pid, while 2 stands for wrong usage or no
    // display.
    return asked > 0 ? 0 : 1;
}
