// The display connection under the SDL2 back-end's windows, kept apart from
// the window system's names: the display library's headers define words
// (None, Bool, Status) the window system uses for itself.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>

namespace winsys {

int BackendDisplayFd(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return -1;
    return ConnectionNumber(info.info.x11.display);
}

bool BackendButtonTime(const SDL_Event& e, std::uint32_t* ms) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    if (x.type != ButtonPress && x.type != ButtonRelease) return false;
    *ms = static_cast<std::uint32_t>(x.xbutton.time);
    return true;
}

}  // namespace winsys
