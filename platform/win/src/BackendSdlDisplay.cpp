// The display connection under the SDL2 back-end's windows, kept apart from
// the window system's names: the display library's headers define words
// (None, Bool, Status) the window system uses for itself.
#include <SDL.h>
#include <SDL_syswm.h>

namespace winsys {

int BackendDisplayFd(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return -1;
    return ConnectionNumber(info.info.x11.display);
}

}  // namespace winsys
