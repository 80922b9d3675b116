/*
 * Times screen changes by the X server's clock, using one private connection for both the damage
 * reports and the time marks. Mark provokes a stamped event and drops what was queued ahead of it;
 * Next then hands out later damage one report at a time. Both read the same event queue, so a
 * caller marks first, gives its input, then calls Next repeatedly, keeping the last time.
 */
#include "ScreenChanges.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>

namespace screenbench {

struct ScreenChanges::Connection {
    Display* display = nullptr;
    Damage damage = 0;
    int damageEvent = 0;
    ::Window clock = 0;  // the window whose property changes give the server's time
    Atom tick = 0;
};

ScreenChanges::ScreenChanges(const std::string& display) : x_(std::make_unique<Connection>()) {
    x_->display = XOpenDisplay(display.c_str());
    if (!x_->display) {
        error_ = "no connection to " + display;
        return;
    }
    int errorBase = 0;
    // Extension event numbers are assigned by the server at run time, so Next adds this base to
    // XDamageNotify to recognise a report.
    if (!XDamageQueryExtension(x_->display, &x_->damageEvent, &errorBase)) {
        error_ = "the server has no DAMAGE extension";
        return;
    }
    const ::Window root = DefaultRootWindow(x_->display);
    // One report for each drawing, with its rectangle: the last one after
    // an input is the end of what the input changed.
    x_->damage = XDamageCreate(x_->display, root, XDamageReportRawRectangles);
    // Never mapped, so it draws nothing and adds no damage of its own, yet its property changes
    // are still reported.
    x_->clock = XCreateSimpleWindow(x_->display, root, -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(x_->display, x_->clock, PropertyChangeMask);
    x_->tick = XInternAtom(x_->display, "SCREENBENCH_TICK", False);
    XSync(x_->display, False);
}

ScreenChanges::~ScreenChanges() {
    if (!x_->display) return;
    if (x_->damage) XDamageDestroy(x_->display, x_->damage);
    if (x_->clock) XDestroyWindow(x_->display, x_->clock);
    XCloseDisplay(x_->display);
}

bool ScreenChanges::Ok() const { return x_->display && x_->damage; }

std::uint32_t ScreenChanges::Mark() {
    if (!Ok()) return 0;
    // Xlib takes format 32 data as an array of long, even where long has 64 bits.
    const long value = 0;
    XChangeProperty(x_->display, x_->clock, x_->tick, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XFlush(x_->display);
    // The events come in the server's order: the changes before the
    // property's are from before the mark.
    for (;;) {
        XEvent e;
        XNextEvent(x_->display, &e);
        if (e.type == PropertyNotify && e.xproperty.window == x_->clock && e.xproperty.atom == x_->tick)
            return static_cast<std::uint32_t>(e.xproperty.time);
    }
}

bool ScreenChanges::Next(std::chrono::milliseconds wait, const zelktest::ScreenRect& area, std::uint32_t* time) {
    if (!Ok()) return false;
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Xlib may already hold events it has read from the socket, which poll would not see, so
        // the queue is emptied before sleeping.
        while (XPending(x_->display) > 0) {
            XEvent e;
            XNextEvent(x_->display, &e);
            if (e.type != x_->damageEvent + XDamageNotify) continue;
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
            // The overlap is half-open: with an area from x 0 to 1920, damage starting at 1900
            // counts, but damage starting at 1920 does not.
            const int right = std::min(area.Right(), d.area.x + d.area.width);
            const int bottom = std::min(area.Bottom(), d.area.y + d.area.height);
            if (std::max(area.x, static_cast<int>(d.area.x)) >= right ||
                std::max(area.y, static_cast<int>(d.area.y)) >= bottom)
                continue;
            *time = static_cast<std::uint32_t>(d.timestamp);
            return true;
        }
        // Recomputed from the fixed deadline, so waking for a change elsewhere does not restart
        // the wait.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{ConnectionNumber(x_->display), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
    }
}

}  // namespace screenbench
