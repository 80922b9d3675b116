// The cursor an X server shows, read through the XFixes extension by a
// connection of the test's own, and the pictures of the system's wait
// cursor to compare it with. A program that includes it links x11 and
// xfixes.
#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// The X client library last: its macros (None, Bool, Status) name types of
// the test framework.
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#undef None
#undef Bool
#undef Status

namespace zelktest {

// The cursor the server shows, as XFixes gives it.
struct ServerCursor {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> pixels;
    // The server's name for the cursor object, the same each time a
    // program shows a cursor it keeps; not part of the comparison.
    unsigned long serial = 0;
    bool operator==(const ServerCursor& o) const {
        return width == o.width && height == o.height && xhot == o.xhot && yhot == o.yhot && pixels == o.pixels;
    }
    bool operator!=(const ServerCursor& o) const { return !(*this == o); }
};

inline bool OneOf(const ServerCursor& c, const std::vector<ServerCursor>& shapes) {
    return std::find(shapes.begin(), shapes.end(), c) != shapes.end();
}

// The test's own connection to the server, for the cursor's image.
struct CursorClient {
    Display* d = nullptr;
    bool fixes = false;
    int eventBase = 0;
    explicit CursorClient(const std::string& name) : d(XOpenDisplay(name.c_str())) {
        int error = 0;
        fixes = d && XFixesQueryExtension(d, &eventBase, &error);
    }
    ~CursorClient() {
        if (d) XCloseDisplay(d);
    }
    CursorClient(const CursorClient&) = delete;
    CursorClient& operator=(const CursorClient&) = delete;
    ServerCursor Cursor() const {
        ServerCursor c;
        XFixesCursorImage* image = XFixesGetCursorImage(d);
        if (!image) return c;
        c.width = image->width;
        c.height = image->height;
        c.xhot = image->xhot;
        c.yhot = image->yhot;
        c.serial = image->cursor_serial;
        c.pixels.assign(image->pixels, image->pixels + static_cast<size_t>(image->width) * image->height);
        XFree(image);
        return c;
    }
    // From now on the server tells each change of the cursor it shows. A
    // cursor shown for less than a round trip of `Cursor()` under a busy
    // machine is still told.
    void WatchChanges() {
        XFixesSelectCursorInput(d, DefaultRootWindow(d), XFixesDisplayCursorNotifyMask);
        XSync(d, False);
    }
    // The serials of the cursors shown since the last call, in order.
    std::vector<unsigned long> ShownSince() {
        std::vector<unsigned long> serials;
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == eventBase + XFixesCursorNotify)
                serials.push_back(reinterpret_cast<XFixesCursorNotifyEvent*>(&e)->cursor_serial);
        }
        return serials;
    }
    // Every picture of the system's wait cursor as the server shows it: a
    // window of the test's own under the pointer wears it while the cursor
    // is read over a few turns of its animation (a themed wait cursor is
    // animated, and which picture shows at a moment depends on when the
    // server started it).
    std::vector<ServerCursor> WaitCursor(std::chrono::milliseconds read = std::chrono::seconds(3)) {
        ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 40, 40, 0, 0, 0);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        XChangeWindowAttributes(d, w, CWOverrideRedirect, &a);
        ::Cursor watch = XCreateFontCursor(d, XC_watch);
        XDefineCursor(d, w, watch);
        XMapRaised(d, w);
        XWarpPointer(d, 0, DefaultRootWindow(d), 0, 0, 0, 0, 20, 20);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::vector<ServerCursor> shapes;
        for (const auto end = std::chrono::steady_clock::now() + read; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
            ServerCursor shape = Cursor();
            if (shape.width > 0 && !OneOf(shape, shapes)) shapes.push_back(std::move(shape));
        }
        XDestroyWindow(d, w);
        XFreeCursor(d, watch);
        XSync(d, False);
        return shapes;
    }
};

}  // namespace zelktest
