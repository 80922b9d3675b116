/* The X server's side of the SDL back-end's windows, for the window tests:
   kept in a source of its own, where the display library's names (None,
   Bool, Status) meet none of the window system's. */
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

static int gFailed;

static int NoteError(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    gFailed = 1;
    return 0;
}

/* What SDL says of the X side of the shown SDL window titled `title`; 0
   when there is no such window or it is not an X11 one. */
static int SdlX11Titled(const char* title, SDL_SysWMinfo* info) {
    for (Uint32 id = 1; id < 256; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (!window || SDL_strcmp(SDL_GetWindowTitle(window), title) != 0) continue;
        SDL_VERSION(&info->version);
        return SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11;
    }
    return 0;
}

/* The colormap SDL gave the X window under the shown SDL window titled
   `title`; 0 when there is none of its own or no such window. */
unsigned long WinTestSdlWindowColormap(const char* title) {
    SDL_SysWMinfo info;
    if (!SdlX11Titled(title, &info)) return 0;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return 0;
    return attributes.colormap == DefaultColormapOfScreen(attributes.screen) ? 0 : attributes.colormap;
}

/* Whether the X server still holds `colormap`, asked on a connection of the
   test's own. */
int WinTestColormapOnServer(unsigned long colormap) {
    Display* display = XOpenDisplay(NULL);
    if (!display) return -1;
    gFailed = 0;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(NoteError);
    XColor colour;
    colour.pixel = 0;
    XQueryColor(display, colormap, &colour);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return !gFailed;
}

/* The X window under the shown SDL window titled `title`, 0 when none. */
static Window XWindowTitled(const char* title) {
    SDL_SysWMinfo info;
    return SdlX11Titled(title, &info) ? info.info.x11.window : 0;
}

/* A connection of the test's own that plays the window manager for the SDL
   window titled `title`: it hears each change of the window's place and
   size. NULL when there is no such window. */
void* WinTestManageSdlWindow(const char* title) {
    const Window window = XWindowTitled(title);
    if (!window) return NULL;
    Display* display = XOpenDisplay(NULL);
    if (!display) return NULL;
    XSelectInput(display, window, StructureNotifyMask);
    XSync(display, False);
    XEvent e;
    while (XCheckTypedWindowEvent(display, window, ConfigureNotify, &e)) {
    }
    return display;
}

/* Moves and sizes the managed window as a window manager would, and waits
   until the server did it. */
void WinTestManagerMoves(void* manager, const char* title, int x, int y, int width, int height) {
    Display* display = (Display*)manager;
    XMoveResizeWindow(display, XWindowTitled(title), x, y, (unsigned)width, (unsigned)height);
    XSync(display, False);
}

/* How many changes the managed window went through since the last call
   that put it at (x, y) with that size. */
int WinTestManagedWindowWentTo(void* manager, int x, int y, int width, int height) {
    Display* display = (Display*)manager;
    XSync(display, False);
    int count = 0;
    XEvent e;
    while (XCheckTypedEvent(display, ConfigureNotify, &e))
        count += e.xconfigure.x == x && e.xconfigure.y == y && e.xconfigure.width == width &&
                 e.xconfigure.height == height;
    return count;
}

void WinTestEndManager(void* manager) { XCloseDisplay((Display*)manager); }

/* Whether the display gives the keyboard to the SDL window titled `title`,
   asked on a connection of the test's own. */
int WinTestSdlWindowHasKeyboard(const char* title) {
    const Window window = XWindowTitled(title);
    Display* display = XOpenDisplay(NULL);
    if (!display) return -1;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    XCloseDisplay(display);
    return window && focus == window;
}

/* Gives the keyboard to the SDL window titled `title` as SDL does when it
   shows a window on a display without a window manager, and waits until the
   server did it; the program reads of it only when it next reads the
   display. */
void WinTestGiveSdlWindowKeyboard(const char* title) {
    const Window window = XWindowTitled(title);
    Display* display = XOpenDisplay(NULL);
    if (!display) return;
    XSetInputFocus(display, window, RevertToNone, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

/* The pixel (0xRRGGBB) the X server shows at (x, y) of the SDL window titled
   `title`, read on a connection of the test's own; 0xFFFFFFFF when there is
   no such window. */
unsigned long WinTestServerPixel(const char* title, int x, int y) {
    const Window window = XWindowTitled(title);
    if (!window) return 0xFFFFFFFFul;
    Display* display = XOpenDisplay(NULL);
    if (!display) return 0xFFFFFFFFul;
    unsigned long pixel = 0xFFFFFFFFul;
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image) {
        pixel = XGetPixel(image, 0, 0) & 0xFFFFFFul;
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixel;
}

/* Moves the pointer to (x, y) on the screen in one jump, as a hand's quick
   move does, on a connection of the test's own, and waits until the server
   did it. */
void WinTestJumpPointer(int x, int y) {
    Display* display = XOpenDisplay(NULL);
    if (!display) return;
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XSync(display, False);
    XCloseDisplay(display);
}

/* What the program sends the X server of the shown SDL window titled
   `title`: WinTestWatchDrawing starts a watch of its drawing (the DAMAGE
   extension, each drawing reported with its rectangle) on a connection of
   the test's own; WinTestDrawnSince gives the rectangle holding what was
   drawn since (all zero for nothing) and starts again; WinTestEndWatch ends
   it. 0 when the server cannot tell. */
static Display* gWatch;
static Damage gDamage;
static int gDamageEvent;

int WinTestWatchDrawing(const char* title) {
    const Window window = XWindowTitled(title);
    int error = 0;
    if (!window || !(gWatch = XOpenDisplay(NULL))) return 0;
    if (!XDamageQueryExtension(gWatch, &gDamageEvent, &error)) {
        XCloseDisplay(gWatch);
        gWatch = NULL;
        return 0;
    }
    gDamage = XDamageCreate(gWatch, window, XDamageReportRawRectangles);
    XSync(gWatch, False);
    /* Its first report is the whole window as it stands. */
    while (XPending(gWatch)) {
        XEvent e;
        XNextEvent(gWatch, &e);
    }
    return 1;
}

void WinTestDrawnSince(int* x, int* y, int* width, int* height) {
    int left = 0, top = 0, right = 0, bottom = 0, any = 0;
    if (gWatch) {
        XSync(gWatch, False);
        while (XPending(gWatch)) {
            XEvent e;
            XNextEvent(gWatch, &e);
            if (e.type != gDamageEvent + XDamageNotify) continue;
            const XDamageNotifyEvent* d = (const XDamageNotifyEvent*)&e;
            const int l = d->area.x, t = d->area.y, r = d->area.x + d->area.width, b = d->area.y + d->area.height;
            if (!any || l < left) left = l;
            if (!any || t < top) top = t;
            if (!any || r > right) right = r;
            if (!any || b > bottom) bottom = b;
            any = 1;
        }
    }
    *x = left;
    *y = top;
    *width = right - left;
    *height = bottom - top;
}

void WinTestEndWatch(void) {
    if (!gWatch) return;
    XDamageDestroy(gWatch, gDamage);
    XCloseDisplay(gWatch);
    gWatch = NULL;
}
