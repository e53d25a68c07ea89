// Finds a program's windows on the X server for the window tests' X tools.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace oradel_tools {

// The display and the process whose windows a tool works on.
class ProgramWindows {
public:
    ProgramWindows() = default;
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;
    ~ProgramWindows() {
        if (display_) XCloseDisplay(display_);
    }

    // Prints why and returns false when the pid is not a number or there is no display.
    bool open(const char* pid_text) {
        char* end = nullptr;
        errno = 0;
        pid_ = std::strtoul(pid_text, &end, 10);
        if (!*pid_text || *end || errno || pid_ == 0) {
            std::fprintf(stderr, "not a process id: %s\n", pid_text);
            return false;
        }
        display_ = XOpenDisplay(nullptr);
        if (!display_) {
            std::fprintf(stderr, "cannot open the display\n");
            return false;
        }
        pid_atom_ = XInternAtom(display_, "_NET_WM_PID", False);
        return true;
    }

    Display* display() const { return display_; }
    unsigned long pid() const { return pid_; }

    // Calls visit(window) for each window of the process, topmost first
    // (children are listed bottom to top), until it returns true.
    template <class Visit>
    bool visit(Visit&& visit) const {
        return visit_below(DefaultRootWindow(display_), visit);
    }

    // The topmost viewable window of the process; with a title, the topmost one
    // of that title. 0 when there is none.
    Window find(const char* title = nullptr) const {
        Window found = 0;
        visit([&](Window w) {
            XWindowAttributes attrs;
            if (!XGetWindowAttributes(display_, w, &attrs) || attrs.map_state != IsViewable) return false;
            if (title && title_of(w) != title) return false;
            found = w;
            return true;
        });
        return found;
    }

    std::string title_of(Window w) const {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(display_, w, XInternAtom(display_, "_NET_WM_NAME", False), 0, 1024, False,
                               XInternAtom(display_, "UTF8_STRING", False), &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            title.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        return title;
    }

private:
    bool has_pid(Window w) const {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, w, pid_atom_, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) != Success)
            return false;
        bool match = data && count == 1 && *reinterpret_cast<unsigned long*>(data) == pid_;
        if (data) XFree(data);
        return match;
    }

    template <class Visit>
    bool visit_below(Window w, Visit& visit) const {
        if (has_pid(w) && visit(w)) return true;
        Window root, parent, *children = nullptr;
        unsigned int n = 0;
        bool done = false;
        if (XQueryTree(display_, w, &root, &parent, &children, &n)) {
            for (unsigned int i = n; i > 0 && !done; --i) done = visit_below(children[i - 1], visit);
            if (children) XFree(children);
        }
        return done;
    }

    Display* display_ = nullptr;
    Atom pid_atom_ = None;
    unsigned long pid_ = 0;
};

}  // namespace oradel_tools
