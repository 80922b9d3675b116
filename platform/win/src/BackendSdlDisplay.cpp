// The display connection under the SDL2 back-end's windows, kept apart from
// the window system's names: the display library's headers define words
// (None, Bool, Status) the window system uses for itself.
#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdint>

namespace winsys {

namespace {

bool X11Info(SDL_Window* window, SDL_SysWMinfo* info) {
    SDL_VERSION(&info->version);
    return window && SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11 && info->info.x11.display;
}

int IgnoreError(Display*, XErrorEvent*) { return 0; }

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

bool BackendButtonTime(const SDL_Event& e, std::uint32_t* ms) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    if (x.type != ButtonPress && x.type != ButtonRelease) return false;
    *ms = static_cast<std::uint32_t>(x.xbutton.time);
    return true;
}

}  // namespace winsys
