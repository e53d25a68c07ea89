// Drags with the primary button through the X server (XTest), as a mouse does:
// press at one point of a program's window, move there in small steps, release.
// The web view then runs its own drag and drop, which synthesised pointer
// events inside it do not complete.
// Usage: oradel_drag_pointer <pid> <x1> <y1> <x2> <y2>, in pixels of the window.
// Exits 0 when the drag was made.

#include "x_window.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void move_to(Display* d, int x, int y) {
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    usleep(20 * 1000);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <pid> <x1> <y1> <x2> <y2>\n", argv[0]);
        return 2;
    }
    oradel_tools::ProgramWindows windows;
    if (!windows.open(argv[1])) return 2;
    Display* d = windows.display();
    Window w = windows.find();
    if (!w) {
        std::fprintf(stderr, "no window of process %lu\n", windows.pid());
        return 1;
    }
    int from[2] = {std::atoi(argv[2]), std::atoi(argv[3])};
    int to[2] = {std::atoi(argv[4]), std::atoi(argv[5])};
    int x0 = 0, y0 = 0;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x0, &y0, &child);
    move_to(d, x0 + from[0], y0 + from[1]);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    usleep(100 * 1000);
    const int steps = 20;
    for (int i = 1; i <= steps; ++i)
        move_to(d, x0 + from[0] + (to[0] - from[0]) * i / steps, y0 + from[1] + (to[1] - from[1]) * i / steps);
    usleep(200 * 1000);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    usleep(100 * 1000);
    return 0;
}
