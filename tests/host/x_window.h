// Finds a program's windows on the X server for the window tests' input tools.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace oradel_tools {

inline bool has_pid(Display* d, Window w, Atom pid_atom, unsigned long pid) {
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

// The topmost viewable window of the process, depth first (children are
// listed bottom to top).
inline Window find_window(Display* d, Window w, Atom pid_atom, unsigned long pid) {
    XWindowAttributes attrs;
    if (has_pid(d, w, pid_atom, pid) && XGetWindowAttributes(d, w, &attrs) && attrs.map_state == IsViewable) return w;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = n; i > 0 && !found; --i) found = find_window(d, children[i - 1], pid_atom, pid);
        if (children) XFree(children);
    }
    return found;
}

}  // namespace oradel_tools
