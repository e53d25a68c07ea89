// Presses keys on one of a program's windows as a keyboard does: the window gets
// the input focus and the keys arrive through the X server (XTest), not
// synthesised inside the web view, so the window's own key handlers and native
// dialogs (message boxes, file choosers) see them as a user's.
//
// Usage: oradel_press_keys <pid> [--dialog | --title TITLE] [key...]
//   (no option)    the program's topmost window
//   --dialog       its topmost window once it is a dialog (transient for
//                  another window), waiting up to 10 s for one
//   --title TITLE  its window with that title, without waiting
// Each key argument is one press: an X keysym name (Return, Tab, v, M), with
// modifiers joined by '+' (Control+v, Shift+Tab, Control+Shift+z), or
// text:<characters>, typed one by one. Without keys the window only gets the
// focus. Exits 0 when the window got the keys, 1 when there is no such window,
// 2 for a bad argument or no display.

#include "x_window.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One key with the modifiers held while it goes down and up.
struct Press {
    std::vector<KeyCode> held;
    KeyCode key;
};

KeySym modifier_named(const std::string& name) {
    if (strcasecmp(name.c_str(), "Control") == 0) return XK_Control_L;
    if (strcasecmp(name.c_str(), "Shift") == 0) return XK_Shift_L;
    if (strcasecmp(name.c_str(), "Alt") == 0) return XK_Alt_L;
    return NoSymbol;
}

// The key for sym on this keyboard, with Shift held where sym is the key's shifted
// symbol (A, ?, ISO_Left_Tab). False when no key gives sym.
bool add_press(Display* d, KeySym sym, std::vector<KeyCode> held, std::vector<Press>& presses) {
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0) return false;
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    if (XkbKeycodeToKeysym(d, code, 0, 0) != sym && std::find(held.begin(), held.end(), shift) == held.end())
        held.push_back(shift);
    presses.push_back({std::move(held), code});
    return true;
}

bool parse_key(Display* d, const std::string& arg, std::vector<Press>& presses) {
    if (arg.rfind("text:", 0) == 0) {
        for (char c : arg.substr(5)) {
            if (c < 0x20 || c > 0x7e || !add_press(d, static_cast<KeySym>(c), {}, presses)) {
                std::fprintf(stderr, "cannot type the character 0x%02x of %s\n", static_cast<unsigned char>(c),
                             arg.c_str());
                return false;
            }
        }
        return true;
    }
    std::vector<KeyCode> held;
    std::string rest = arg;
    for (std::size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();
         rest = rest.substr(plus + 1)) {
        const KeySym modifier = modifier_named(rest.substr(0, plus));
        if (modifier == NoSymbol) {
            std::fprintf(stderr, "unknown modifier %s in %s (Control, Shift or Alt)\n", rest.substr(0, plus).c_str(),
                         arg.c_str());
            return false;
        }
        held.push_back(XKeysymToKeycode(d, modifier));
    }
    const KeySym sym = XStringToKeysym(rest.c_str());
    if (sym == NoSymbol) {
        std::fprintf(stderr, "unknown key %s\n", arg.c_str());
        return false;
    }
    if (!add_press(d, sym, std::move(held), presses)) {
        std::fprintf(stderr, "no key for %s on this keyboard\n", arg.c_str());
        return false;
    }
    return true;
}

void send(Display* d, const Press& press) {
    for (KeyCode code : press.held) XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, press.key, True, CurrentTime);
    XTestFakeKeyEvent(d, press.key, False, CurrentTime);
    for (auto code = press.held.rbegin(); code != press.held.rend(); ++code)
        XTestFakeKeyEvent(d, *code, False, CurrentTime);
    XSync(d, False);
}

bool is_dialog(Display* d, Window w) {
    Window parent = 0;
    return w && XGetTransientForHint(d, w, &parent) && parent;
}

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s <pid> [--dialog | --title TITLE] [key...]\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage(argv[0]);
    int first_key = 2;
    const bool dialog = argc > 2 && std::strcmp(argv[2], "--dialog") == 0;
    const char* title = nullptr;
    if (dialog) {
        first_key = 3;
    } else if (argc > 2 && std::strcmp(argv[2], "--title") == 0) {
        if (argc < 4) return usage(argv[0]);
        title = argv[3];
        first_key = 4;
    }
    oradel_tools::ProgramWindows windows;
    if (!windows.open(argv[1])) return 2;
    Display* d = windows.display();
    std::vector<Press> presses;
    for (int i = first_key; i < argc; ++i)
        if (!parse_key(d, argv[i], presses)) return 2;

    Window w = windows.find(title);
    for (int tries = 0; dialog && !is_dialog(d, w) && tries < 200; ++tries) {
        usleep(50 * 1000);
        w = windows.find();
    }
    if (!w || (dialog && !is_dialog(d, w))) {
        if (title)
            std::fprintf(stderr, "no window \"%s\" of process %lu\n", title, windows.pid());
        else
            std::fprintf(stderr, "no %s of process %lu\n", dialog ? "dialog" : "window", windows.pid());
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
    // The toolkit takes the focus change before the first key, and each key
    // before the next, as from a quick typist.
    usleep(200 * 1000);
    for (const Press& press : presses) {
        send(d, press);
        usleep(30 * 1000);
    }
    return 0;
}
