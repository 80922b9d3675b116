// The display connection under the SDL2 back-end's windows, kept apart from
// the window system's names: the display library's headers define words
// (None, Bool, Status) the window system uses for itself.
#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace winsys {

namespace {

bool X11Info(SDL_Window* window, SDL_SysWMinfo* info) {
    SDL_VERSION(&info->version);
    return window && SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11 && info->info.x11.display;
}

int IgnoreError(Display*, XErrorEvent*) { return 0; }

Atom Intern(Display* d, const char* name) { return XInternAtom(d, name, False); }

// The atoms of a window's property of atoms.
std::vector<Atom> ReadAtoms(Display* d, ::Window w, Atom property) {
    std::vector<Atom> atoms;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data) {
        if (format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            atoms.assign(values, values + count);
        }
        XFree(data);
    }
    return atoms;
}

bool Mapped(Display* d, ::Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state != IsUnmapped;
}

// Adds or removes one state of a window: on the window itself before it is
// mapped, through the window manager once it is.
void SetNetState(Display* d, ::Window w, Atom state, bool on) {
    const Atom property = Intern(d, "_NET_WM_STATE");
    if (Mapped(d, w)) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = property;
        e.xclient.format = 32;
        e.xclient.data.l[0] = on ? 1 : 0;
        e.xclient.data.l[1] = static_cast<long>(state);
        e.xclient.data.l[3] = 1;  // an application's request
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        return;
    }
    std::vector<Atom> atoms = ReadAtoms(d, w, property);
    atoms.erase(std::remove(atoms.begin(), atoms.end(), state), atoms.end());
    if (on) atoms.push_back(state);
    XChangeProperty(d, w, property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
}

std::atomic<bool> theDisplayLost{false};
XIOErrorHandler theLibraryIOHandler = nullptr;

// The display library ends the process when the connection breaks, and the
// process's last destructors close the windows still open: through a broken
// connection SDL would wait for the server's answer for ever. The loss is
// noted first, so that they are let go without a word to the display.
int NoteDisplayLost(Display* display) {
    theDisplayLost = true;
    return theLibraryIOHandler ? theLibraryIOHandler(display) : 0;
}

}  // namespace

void BackendWatchDisplayLoss() {
    static const bool installed = [] {
        theLibraryIOHandler = XSetIOErrorHandler(NoteDisplayLost);
        return true;
    }();
    (void)installed;
}

bool BackendDisplayLost() { return theDisplayLost; }

int BackendDisplayFd(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return -1;
    return ConnectionNumber(info.info.x11.display);
}

// SDL gives each X window a colormap of its own and, in the versions we
// run on, leaves it on the server when the window goes: every menu, dialog
// and tool window shown would add one to the server for as long as the
// program runs. The colormap is freed here once the window is gone; a
// version of SDL that frees it itself makes that second free fail, and the
// failure is swallowed.
void BackendDestroyWindow(SDL_Window* window) {
    if (theDisplayLost) return;
    SDL_SysWMinfo info;
    Colormap colormap = 0;
    Display* display = nullptr;
    if (X11Info(window, &info)) {
        display = info.info.x11.display;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, info.info.x11.window, &attributes) && attributes.colormap &&
            attributes.colormap != DefaultColormapOfScreen(attributes.screen))
            colormap = attributes.colormap;
    }
    SDL_DestroyWindow(window);
    if (!colormap) return;
    XSync(display, False);
    auto* previous = XSetErrorHandler(IgnoreError);
    XFreeColormap(display, colormap);
    XSync(display, False);
    XSetErrorHandler(previous);
}

void BackendDescribeWindow(SDL_Window* window, SDL_Window* owner, bool modal, bool ownButton) {
    if (theDisplayLost) return;
    SDL_SysWMinfo info, ownerInfo;
    if (!X11Info(window, &info)) return;
    Display* d = info.info.x11.display;
    const ::Window w = info.info.x11.window;
    if (owner && X11Info(owner, &ownerInfo))
        XSetTransientForHint(d, w, ownerInfo.info.x11.window);
    else
        XDeleteProperty(d, w, XA_WM_TRANSIENT_FOR);
    // A modal window is a dialog to the window manager; any other keeps the
    // type SDL gave it.
    if (modal) {
        Atom type = Intern(d, "_NET_WM_WINDOW_TYPE_DIALOG");
        XChangeProperty(d, w, Intern(d, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&type), 1);
    }
    SetNetState(d, w, Intern(d, "_NET_WM_STATE_MODAL"), modal);
    SetNetState(d, w, Intern(d, "_NET_WM_STATE_SKIP_TASKBAR"), !ownButton);
    XFlush(d);
}

void BackendRaiseWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (theDisplayLost || !X11Info(window, &info)) return;
    XRaiseWindow(info.info.x11.display, info.info.x11.window);
    XFlush(info.info.x11.display);
}

void BackendActivateWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (theDisplayLost || !X11Info(window, &info)) return;
    Display* d = info.info.x11.display;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = info.info.x11.window;
    e.xclient.message_type = Intern(d, "_NET_ACTIVE_WINDOW");
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // an application's request
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
}

bool BackendWindowManagerRunning(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (theDisplayLost || !X11Info(window, &info)) return false;
    Display* d = info.info.x11.display;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, DefaultRootWindow(d), Intern(d, "_NET_SUPPORTING_WM_CHECK"), 0, 1, False, XA_WINDOW, &type,
                       &format, &count, &after, &data);
    if (data) XFree(data);
    return count > 0;
}

bool BackendReadWmState(SDL_Window* window, bool* minimized, bool* maximized) {
    SDL_SysWMinfo info;
    if (theDisplayLost || !X11Info(window, &info)) return false;
    Display* d = info.info.x11.display;
    const std::vector<Atom> state = ReadAtoms(d, info.info.x11.window, Intern(d, "_NET_WM_STATE"));
    auto has = [&](const char* name) { return std::find(state.begin(), state.end(), Intern(d, name)) != state.end(); };
    *minimized = has("_NET_WM_STATE_HIDDEN");
    *maximized = has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
    return true;
}

bool BackendHasInputFocus(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (theDisplayLost || !X11Info(window, &info)) return false;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(info.info.x11.display, &focus, &revert);
    return focus == info.info.x11.window;
}

bool BackendReadWorkArea(SDL_Window* window, int* x, int* y, int* width, int* height) {
    SDL_SysWMinfo info;
    if (theDisplayLost || !X11Info(window, &info)) return false;
    Display* d = info.info.x11.display;
    const ::Window root = DefaultRootWindow(d);
    auto cardinals = [&](const char* name) {
        std::vector<long> values;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, root, Intern(d, name), 0, 256, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            if (format == 32) {
                const auto* v = reinterpret_cast<const long*>(data);
                values.assign(v, v + count);
            }
            XFree(data);
        }
        return values;
    };
    // One rectangle for each desktop: the current one's.
    const std::vector<long> area = cardinals("_NET_WORKAREA");
    const std::vector<long> current = cardinals("_NET_CURRENT_DESKTOP");
    size_t at = current.empty() ? 0 : static_cast<size_t>(std::max(0L, current[0])) * 4;
    if (at + 4 > area.size()) at = 0;
    if (area.size() < 4 || area[at + 2] <= 0 || area[at + 3] <= 0) return false;
    *x = static_cast<int>(area[at]);
    *y = static_cast<int>(area[at + 1]);
    *width = static_cast<int>(area[at + 2]);
    *height = static_cast<int>(area[at + 3]);
    return true;
}

bool BackendKeyChoosesLevel3(const SDL_Event& e, bool* level3) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    XEvent x = e.syswm.msg->msg.x11.event;
    if (x.type != KeyPress && x.type != KeyRelease) return false;
    // The key's own symbol, whatever modifiers are held: the layout names
    // the key that picks the third level of its keys (AltGr) by it.
    const KeySym sym = XLookupKeysym(&x.xkey, 0);
    *level3 = sym == XK_ISO_Level3_Shift || sym == XK_Mode_switch;
    return true;
}

bool BackendDragPosition(const SDL_Event& e, int* x, int* y) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& m = e.syswm.msg->msg.x11.event;
    if (m.type != ClientMessage || m.xclient.format != 32) return false;
    if (m.xclient.message_type != Intern(m.xclient.display, "XdndPosition")) return false;
    // The pointer's place on the screen, as the drag's source tells it.
    const unsigned long at = static_cast<unsigned long>(m.xclient.data.l[2]);
    *x = static_cast<int>((at >> 16) & 0xFFFF);
    *y = static_cast<int>(at & 0xFFFF);
    return true;
}

bool BackendDesktopTookInput(const SDL_Event& e) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    // The keyboard went to another window, or someone (the window manager
    // moving the frame on Alt and a button, its own Alt chords) grabbed the
    // keyboard or the pointer from our window.
    if (x.type == FocusOut) return x.xfocus.detail != NotifyInferior && x.xfocus.detail != NotifyPointer;
    if (x.type == LeaveNotify) return x.xcrossing.mode == NotifyGrab;
    return false;
}

bool BackendPointerAt(const SDL_Event& e, unsigned long* window, int* x, int* y) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& m = e.syswm.msg->msg.x11.event;
    switch (m.type) {
    case MotionNotify:
        *window = m.xmotion.window;
        *x = m.xmotion.x;
        *y = m.xmotion.y;
        return true;
    case ButtonPress:
    case ButtonRelease:
        *window = m.xbutton.window;
        *x = m.xbutton.x;
        *y = m.xbutton.y;
        return true;
    case EnterNotify:
    case LeaveNotify:
        *window = m.xcrossing.window;
        *x = m.xcrossing.x;
        *y = m.xcrossing.y;
        return true;
    default:
        return false;
    }
}

unsigned long BackendNativeWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (theDisplayLost || !X11Info(window, &info)) return 0;
    return info.info.x11.window;
}

bool BackendButtonTime(const SDL_Event& e, std::uint32_t* ms) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    if (x.type != ButtonPress && x.type != ButtonRelease) return false;
    *ms = static_cast<std::uint32_t>(x.xbutton.time);
    return true;
}

}  // namespace winsys
