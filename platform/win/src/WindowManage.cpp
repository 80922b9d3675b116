// Windows: creation and destruction, the window tree, geometry, z-order and
// show states, per-window data, text and properties.
#include <strings.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "Bridge.h"
#include "WindowCore.h"
#include "controls/ControlKit.h"
#include "controls/ScrollBars.h"

namespace winsys {
namespace {

// Maps handle values to windows. A handle is a number taken from a counter, not an address, so a
// stale HWND simply fails the lookup in W instead of pointing at freed memory.
struct HandleTable {
    std::unordered_map<ULONG_PTR, Window*> windows;
    // Both places that take a handle step this by 4, giving 0x10010, 0x10014, 0x10018 and so on. A
    // destroyed window's value is not handed out again.
    ULONG_PTR next = 0x10010;
};

HandleTable& Handles() {
    static HandleTable* t = new HandleTable;  // lives until the process ends
    return *t;
}

// Kept per thread, so a failing call on one thread does not overwrite the error another thread is
// about to read.
thread_local DWORD t_lastError = 0;
// One-shot hook for the next CreateWindowEx on this thread. That call clears the hook and its
// context before running it.
thread_local WINCREATEHOOK t_createHook = nullptr;
thread_local void* t_createHookContext = nullptr;
int g_defaultPlace = 0;

}  // namespace

std::atomic<std::uint64_t> g_treeEpoch{1};

void SetError(DWORD code) { t_lastError = code; }

// Guards the handle table, the tree links and the fields of each Window. It is recursive, so code
// that already holds it may call helpers that take it again. Code here releases it before sending
// a message or calling an enumeration callback: those run foreign code that may destroy windows or
// depend on another thread that needs the lock.
std::recursive_mutex& TreeLock() {
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

// The screen size is read once, on first use, and the surface keeps that size from then on.
Surface* WinScreenSurface() {
    static Surface* s = [] {
        auto* sf = new Surface;
        int w = 0, h = 0;
        BackendScreenSize(&w, &h);
        sf->Allocate(w, h);
        return sf;
    }();
    return s;
}

// The root of the window tree, built by hand on first use because CreateWindowEx itself needs it
// as the default parent. The initializer must not call anything that calls Desktop() again, since
// it would re-enter the static while it is still being built.
Window* Desktop() {
    static Window* d = [] {
        auto* w = new Window;
        Surface* s = WinScreenSurface();
        w->rect = RECT{0, 0, s->width, s->height};
        w->client = w->rect;
        w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
        static WndClass desktopClass;
        desktopClass.name = "#32769";
        desktopClass.atom = 32769;
        desktopClass.proc = DefWindowProc;
        desktopClass.system = true;
        w->cls = &desktopClass;
        w->proc = DefWindowProc;
        w->created = true;
        // The desktop takes an ordinary handle from the same counter, so W finds it like other
        // windows. Functions that must not act on it, such as DestroyWindow and SetWindowPos,
        // compare against Desktop() themselves.
        ULONG_PTR h = Handles().next;
        Handles().next += 4;
        w->handle = reinterpret_cast<HWND>(h);
        Handles().windows[h] = w;
        return w;
    }();
    return d;
}

// Turns a handle into its window, or null for a null or unknown handle. The pointer is good just
// while TreeLock is held, because FreeTree deletes the object. That is why callers keep the HWND
// across a message and look it up again afterwards.
Window* W(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto& t = Handles().windows;
    auto it = t.find(reinterpret_cast<ULONG_PTR>(hwnd));
    return it == t.end() ? nullptr : it->second;
}

// Message-only windows hang from the desktop as well and pass this test, so code that needs a real
// top-level window also checks messageOnly, as EnsureSurface does.
bool IsTopLevel(const Window* w) { return w && w->parent == Desktop(); }

// Climbs until the next step would be the desktop. Null gives null, and the desktop itself comes
// back unchanged, which callers have to handle: CreateWindowEx drops an owner that turns out to be
// the desktop.
Window* TopLevelOf(Window* w) {
    while (w && w->parent && w->parent != Desktop()) w = w->parent;
    return w;
}

// A window is on screen when it and its ancestors below the desktop carry WS_VISIBLE. A shown
// child of a hidden parent fails, and so does a chain that does not end at the desktop.
bool VisibleChain(const Window* w) {
    for (; w && w != Desktop(); w = w->parent)
        if (!(w->style & WS_VISIBLE)) return false;
    return w == Desktop();
}

// Screen position of the client area's top left corner. rect is relative to the parent's client
// area, while client is relative to the window's own corner, so each level adds both. A top-level
// window at (100,50) with its client at (4,23) gives (104,73); a child at (10,20) in it with a
// one-pixel border gives (104+10+1, 73+20+1) = (115,94).
POINT ClientOrigin(const Window* w) {
    if (!w || w == Desktop() || w->messageOnly) return POINT{0, 0};
    POINT p = ClientOrigin(w->parent);
    return POINT{p.x + w->rect.left + w->client.left, p.y + w->rect.top + w->client.top};
}

// Like ClientOrigin, but stops at the window's outer corner: just the parent contributes its
// client offset.
POINT WindowOrigin(const Window* w) {
    if (!w || w == Desktop() || w->messageOnly) return POINT{0, 0};
    POINT p = ClientOrigin(w->parent);
    return POINT{p.x + w->rect.left, p.y + w->rect.top};
}

// Children draw into the surface of their top-level window, so positions there count from that
// window's outer corner. With a client origin of (115,94) on screen and a top-level window at
// (100,50), the result is (15,44).
POINT SurfaceClientOrigin(const Window* w) {
    const Window* top = TopLevelOf(const_cast<Window*>(w));
    POINT c = ClientOrigin(w), t = WindowOrigin(top);
    return POINT{c.x - t.x, c.y - t.y};
}

POINT SurfaceWindowOrigin(const Window* w) {
    const Window* top = TopLevelOf(const_cast<Window*>(w));
    POINT c = WindowOrigin(w), t = WindowOrigin(top);
    return POINT{c.x - t.x, c.y - t.y};
}

static RECT SurfaceWindowRect(const Window* w) {
    POINT o = SurfaceWindowOrigin(w);
    return RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
}

static RECT SurfaceClientRect(const Window* w) {
    POINT o = SurfaceClientOrigin(w);
    return RECT{o.x, o.y, o.x + ClientWidth(w), o.y + ClientHeight(w)};
}

// The parts of a window that may be drawn, as rectangles in its top-level window's surface, or in
// screen coordinates for the desktop and for null. It starts from the full rectangle and cuts away
// what ancestors, overlapping siblings and children hide. The list is empty when the window is
// hidden, has no surface to draw on or is wholly covered.
Rects VisibleRects(const Window* w, bool clientArea) {
    Rects out;
    if (!w || w == Desktop()) {
        Surface* s = WinScreenSurface();
        out.push_back(RECT{0, 0, s->width, s->height});
        return out;
    }
    if (!VisibleChain(w)) return out;
    const Window* top = TopLevelOf(const_cast<Window*>(w));
    if (!top->surface) return out;
    RECT start = clientArea ? SurfaceClientRect(w) : SurfaceWindowRect(w);
    // The surface can be smaller than the window, since EnsureSurface caps each side at 16384, so
    // drawing is held inside the real pixels.
    start = RectAnd(start, RECT{0, 0, top->surface->width, top->surface->height});
    if (RectEmpty(start)) return out;
    out.push_back(start);
    // Repeated at each level up to the top-level window: a grandchild is cut by its parent's
    // client area and also by whatever overlaps that parent.
    for (const Window* c = w; c != top; c = c->parent) {
        const Window* p = c->parent;
        RectsClip(out, SurfaceClientRect(p));
        if (c->style & WS_CLIPSIBLINGS) {
            for (const Window* s : p->children) {
                if (s == c) break;  // siblings after this one lie beneath it
                if (s->style & WS_VISIBLE) RectsSubtract(out, SurfaceWindowRect(s));
            }
        }
        if (out.empty()) return out;
    }
    // Without WS_CLIPCHILDREN a window may paint over its children, so their area stays in the
    // list.
    if (w->style & WS_CLIPCHILDREN)
        for (const Window* ch : w->children)
            if (ch->style & WS_VISIBLE) RectsSubtract(out, SurfaceWindowRect(ch));
    return out;
}

// Width of the frame on each side, in pixels. The three border kinds exclude one another with the
// thickest winning, while the edge styles add to it. A sizable window with caption and menu gets 4
// on the left, right and bottom, and 4 + 19 + 19 = 42 on top.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool menu) {
    int b = 0;
    if (style & WS_THICKFRAME) {
        b = 4;
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        b = 3;
    } else if (style & WS_BORDER) {
        b = 1;
    }
    if (exStyle & WS_EX_CLIENTEDGE) b += 2;
    if (exStyle & WS_EX_STATICEDGE) b += 1;
    RECT r{b, b, b, b};
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so the full mask has to match. A
    // plain bordered window has one of them and gets no title bar.
    if ((style & WS_CAPTION) == WS_CAPTION) r.top += (exStyle & WS_EX_TOOLWINDOW) ? 16 : 19;
    if (menu) r.top += 19;
    return r;
}

// Gives a top-level window a pixel surface of its window size, and drops the surface of a window
// that is a child or message-only. It reads parent and rect, so call it after either has changed;
// SetParent and SetWindowPos do.
void EnsureSurface(Window* w) {
    if (!IsTopLevel(w) || w->messageOnly) {
        w->surface.reset();
        return;
    }
    int cw = std::clamp<int>(w->rect.right - w->rect.left, 0, 16384);
    int ch = std::clamp<int>(w->rect.bottom - w->rect.top, 0, 16384);
    // With the size unchanged the surface object stays the same, so DCs pointing at it remain
    // valid and nothing is copied.
    if (w->surface && w->surface->width == cw && w->surface->height == ch) return;
    auto s = std::make_unique<Surface>();
    s->Allocate(cw, ch);
    if (w->surface) {
        // Keep what was drawn: the parts not repainted after a resize stay as they were.
        int mw = std::min(cw, w->surface->width), mh = std::min(ch, w->surface->height);
        for (int y = 0; y < mh; ++y)
            std::memcpy(s->Row(y), w->surface->Row(y), static_cast<size_t>(mw) * sizeof(std::uint32_t));
    }
    w->surface = std::move(s);
    // The old surface was freed by the assignment above, so the window's own DC must be pointed at
    // the new one before it draws again.
    if (w->ownDC) GdiUpdateSurfaceDC(w->ownDC, w->surface.get(), SurfaceClientOrigin(w), VisibleRects(w, true));
}

// Records on the top-level window what has to be presented again. A change to the top-level window
// itself marks the whole picture; a child adds its rectangle to one bounding box. Children at
// (10,10)-(20,20) and (50,50)-(60,60) leave the box (10,10)-(60,60).
void MarkDirty(Window* w) {
    Window* t = TopLevelOf(w);
    if (!t) return;
    t->dirty = true;
    if (t == w || t->dirtyWhole) {
        t->dirtyWhole = true;
        return;
    }
    // The window's own part of the picture: what its DCs draw stays inside.
    const RECT r = SurfaceWindowRect(w);
    if (RectEmpty(r)) return;
    RECT& a = t->dirtyArea;
    a = RectEmpty(a) ? r
                     : RECT{std::min(a.left, r.left), std::min(a.top, r.top), std::max(a.right, r.right),
                            std::max(a.bottom, r.bottom)};
}

// The flags are meaningful on a top-level window, so pass one. Unlike MarkDirty, this neither
// climbs the tree nor accepts null.
void MarkWholeDirty(Window* t) {
    t->dirty = true;
    t->dirtyWhole = true;
}

}  // namespace winsys

using namespace winsys;

DWORD WinGetLastError() { return t_lastError; }

// Applies to the calling thread and to one creation, so set it right before the CreateWindowEx
// call it is meant for. Another create in between would use it up.
void WinSetCreateHook(WINCREATEHOOK hook, void* context) {
    t_createHook = hook;
    t_createHookContext = context;
}

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

LRESULT Send(HWND h, UINT m, WPARAM wp, LPARAM lp) { return SendMessage(h, m, wp, lp); }

// Removes the window from its parent's list but leaves w->parent set. The caller must then set a
// new parent, as SetParent does, or delete the window, as FreeTree does.
void Unlink(Window* w) {
    if (!w->parent) return;
    auto& v = w->parent->children;
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

// Whether `o` is owned by `w`, directly or through its owner's owner.
bool OwnedBy(const Window* o, const Window* w) {
    for (const Window* r = o->owner; r; r = r->owner)
        if (r == w) return true;
    return false;
}

// Windows a top-level window owns (its menu bar, tool windows, dialogs)
// stay above it however it moves in the order: those it went above come
// back directly above it, in their order. The topmost ones stay first:
// one that is not topmost never rises among them.
void KeepOwnedAbove(Window* w) {
    // The list runs from front to back, so entries after w lie beneath it. With o1 and o2 owned by
    // w, the order A, w, B, o1, C, o2 becomes A, o1, o2, w, B, C. w must already be linked,
    // because the code steps past its position without checking that it was found.
    auto& v = w->parent->children;
    auto at = std::find(v.begin(), v.end(), w);
    const bool topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
    auto rises = [&](const Window* o) { return OwnedBy(o, w) && (!topmost || (o->exStyle & WS_EX_TOPMOST)); };
    std::vector<Window*> below;
    std::copy_if(at + 1, v.end(), std::back_inserter(below), rises);
    if (below.empty()) return;
    v.erase(std::remove_if(at + 1, v.end(), rises), v.end());
    v.insert(std::find(v.begin(), v.end(), w), below.begin(), below.end());
}

// Places w among its siblings. Top-level windows keep the topmost ones first.
void LinkAt(Window* w, HWND after) {
    // Taking the window out first means it cannot be counted twice. It also means that naming w
    // itself as `after` is not found below and is treated as a request for the top.
    auto& v = w->parent->children;
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
    bool top = IsTopLevel(w);
    // For top-level windows this is the first position behind the topmost group; for children it
    // is simply the front. With T1 and T2 topmost, a normal window N2 put on top of T1, T2, N1
    // gives T1, T2, N2, N1.
    auto firstNonTopmost = [&]() {
        auto it = v.begin();
        while (top && it != v.end() && ((*it)->exStyle & WS_EX_TOPMOST)) ++it;
        return it;
    };
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        if (top && !(w->exStyle & WS_EX_TOPMOST))
            v.insert(firstNonTopmost(), w);
        else
            v.insert(v.begin(), w);
    } else if (after == HWND_BOTTOM) {
        v.push_back(w);
    } else {
        // An `after` that is unknown or has a different parent is not in this list. The window
        // then goes to the top of its group instead of failing.
        auto it = std::find(v.begin(), v.end(), W(after));
        if (it == v.end())
            v.insert(top && !(w->exStyle & WS_EX_TOPMOST) ? firstNonTopmost() : v.begin(), w);
        else
            v.insert(it + 1, w);
    }
    // Runs last, because it needs w at its final position to tell which owned windows ended up
    // beneath it.
    if (top) KeepOwnedAbove(w);
}

// A first client area computed from the styles alone, so the window has usable geometry before it
// can answer WM_NCCALCSIZE. Where the frame is larger than the window the area collapses to empty:
// a window 10 high with a top inset of 23 and a bottom one of 4 gets bottom 6, which is raised to
// 23.
void ComputeClientDefault(Window* w) {
    RECT in = NonClientInsets(w->style, w->exStyle, false);
    int ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
    RECT c{in.left, in.top, ww - in.right, wh - in.bottom};
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    ShrinkForScrollBars(w->style, w->exStyle, &c);
    w->client = c;
}

// Asks the window for its client area (WM_NCCALCSIZE) after its rectangle changed.
void CalcClient(HWND hwnd, const RECT& oldWindow, const RECT& oldClient, WINDOWPOS* pos) {
    RECT wr;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) return;
        wr = w->rect;
    }
    // On entry rgrc[0] is the new window rectangle, and the window procedure overwrites it with
    // the client rectangle in the same coordinates. The old rectangles and pos travel along for a
    // procedure that wants to compare.
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = wr;
    p.rgrc[1] = oldWindow;
    p.rgrc[2] = oldClient;
    p.lppos = pos;
    Send(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w) return;
    RECT c = p.rgrc[0];
    // The answer is in the parent's coordinates, but client is stored relative to the window. A
    // window at (100,50)-(300,250) that answers (104,73)-(296,246) stores (4,23)-(196,196).
    c = RectOffset(c, -w->rect.left, -w->rect.top);
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    w->client = c;
}

// Sends WM_DESTROY from the top down, so a parent hears it while its children still exist. The
// children are listed after the parent's handler has run, which takes in those it created or
// destroyed. Nothing is freed here; FreeTree does that in a second pass.
void SendDestroyTree(HWND hwnd) {
    Send(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> kids;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) return;
        for (Window* c : w->children) kids.push_back(c->handle);
    }
    for (HWND k : kids) {
        bool ok;
        {
            Lock l(TreeLock());
            Window* c = W(k);
            // Tested and set under one lock, so a child that is already going away by a
            // DestroyWindow of its own does not get WM_DESTROY twice.
            ok = c && !c->destroying;
            if (ok) c->destroying = true;
        }
        if (ok) SendDestroyTree(k);
    }
}

// Frees from the bottom up: the children are gone before their parent gets WM_NCDESTROY. The
// handle still resolves during that message and is erased afterwards. CreateWindowEx also calls
// this directly when WM_NCCREATE is refused, in which case no WM_DESTROY has been sent.
void FreeTree(HWND hwnd) {
    std::vector<HWND> kids;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) return;
        for (Window* c : w->children) kids.push_back(c->handle);
    }
    for (HWND k : kids) FreeTree(k);
    Send(hwnd, WM_NCDESTROY, 0, 0);
    MenuWindowDestroyed(hwnd);
    ctl::SetControlState(hwnd, nullptr, nullptr);
    KillWindowTimers(hwnd);
    RemoveWindowMessages(hwnd);
    InputWindowDestroyed(hwnd);
    Lock l(TreeLock());
    // Looked up again because WM_NCDESTROY ran foreign code without the lock. From here on the
    // lock is held until the object is deleted, so no other thread can find a half-removed window.
    Window* w = W(hwnd);
    if (!w) return;
    ReleaseWindowDCs(w);
    BackendWindowDestroyed(w);
    Unlink(w);
    // Owned windows outlive nothing: any left (of other threads) lose their owner.
    for (auto& [h, o] : Handles().windows)
        if (o->owner == w) o->owner = nullptr;
    // Balances the increment in CreateWindowEx, keeping the class's count of living windows exact.
    if (w->cls) --w->cls->windows;
    Handles().windows.erase(reinterpret_cast<ULONG_PTR>(hwnd));
    TreeChanged();
    delete w;
}

}  // namespace

HWND GetDesktopWindow() {
    Lock l(TreeLock());
    return Desktop()->handle;
}

BOOL IsWindow(HWND hwnd) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    return w != nullptr;
}

// Enters the window into the table and the tree under the lock, then brings it to life by messages
// without the lock: the hook, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, the
// parent's notice and finally ShowWindow. A handler may destroy the window at various points, so
// it is looked up again between steps and null is returned once it is gone.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parentOrOwner, HMENU menuOrId, HINSTANCE inst, LPVOID param) {
    HWND hwnd;
    CREATESTRUCT cs{};
    bool showIt = false;
    {
        Lock l(TreeLock());
        WndClass* cls = FindClass(className, inst);
        if (!cls) {
            SetError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Window* parent = Desktop();
        Window* owner = nullptr;
        bool messageOnly = false;
        if (parentOrOwner == HWND_MESSAGE) {
            messageOnly = true;
            // Clearing WS_VISIBLE in the local copy also leaves showIt false, so a message-only
            // window is not shown at the end.
            style &= ~(WS_CHILD | WS_VISIBLE);
        } else if (style & WS_CHILD) {
            // The lookup gives null both for a missing parent and for a stale handle; the two
            // tests below tell them apart to report different errors.
            parent = W(parentOrOwner);
            if (!parentOrOwner) {
                SetError(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
            if (!parent) {
                SetError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
        } else if (parentOrOwner) {
            owner = W(parentOrOwner);
            if (!owner) {
                SetError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            // A child may be passed as the owner, but its top-level window is what gets stored.
            // Code that follows owners can then go from one top-level window to the next.
            owner = TopLevelOf(owner);
            if (owner == Desktop()) owner = nullptr;
        }
        auto* w = new Window;
        w->cls = cls;
        // The window starts hidden even when WS_VISIBLE was asked for. ShowWindow sets the bit at
        // the end, so the creation messages reach a window that is not yet on screen.
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        if (!(style & (WS_CHILD | WS_POPUP)) && !messageOnly) {
            // Overlapped windows always have a caption and clip their siblings.
            w->style |= WS_CAPTION | WS_CLIPSIBLINGS;
            w->exStyle |= WS_EX_WINDOWEDGE;
        }
        if ((style & WS_THICKFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) w->exStyle |= WS_EX_WINDOWEDGE;
        w->proc = cls->proc;
        w->instance = inst;
        w->id = reinterpret_cast<LONG_PTR>(menuOrId);
        w->parent = parent;
        w->owner = owner;
        w->messageOnly = messageOnly;
        w->queue = CurrentQueue();
        w->tid = CurrentThreadId();
        w->extra.assign(static_cast<size_t>(cls->cbWndExtra), 0);
        // Default placement is for overlapped windows on the desktop; children and popups get 0
        // for defaulted values. A default x also replaces y, and a default width replaces the
        // height.
        if (x == CW_USEDEFAULT || y == CW_USEDEFAULT || width == CW_USEDEFAULT || height == CW_USEDEFAULT) {
            if (parent == Desktop() && !(style & WS_POPUP)) {
                Surface* scr = WinScreenSurface();
                // Cascades in steps of 26 that start over after eight windows: positions 10, 36,
                // 62 up to 192, then 10 again. The counter also moves on when just the size was
                // defaulted.
                int step = 26 * (g_defaultPlace++ % 8);
                if (x == CW_USEDEFAULT) {
                    x = 10 + step;
                    y = 10 + step;
                }
                if (width == CW_USEDEFAULT) {
                    // Three quarters of the screen: 1440 by 810 on a screen of 1920 by 1080.
                    width = scr->width * 3 / 4;
                    height = scr->height * 3 / 4;
                }
            } else {
                if (x == CW_USEDEFAULT) x = y = 0;
                if (width == CW_USEDEFAULT) width = height = 0;
            }
        }
        if (width < 0) width = 0;
        if (height < 0) height = 0;
        w->rect = RECT{x, y, x + width, y + height};
        // Gives a window created maximized or minimized a rectangle to return to, since ShowWindow
        // does not save one for a window already in such a state.
        w->normal = w->rect;
        ComputeClientDefault(w);
        ULONG_PTR h = Handles().next;
        Handles().next += 4;
        w->handle = reinterpret_cast<HWND>(h);
        Handles().windows[h] = w;
        ++cls->windows;
        // Message-only windows share the desktop's child list but take no part in its stacking
        // order. Code walking that list has to skip them by the messageOnly flag.
        if (messageOnly) {
            w->parent = Desktop();
            Desktop()->children.push_back(w);
        } else if (parent == Desktop()) {
            LinkAt(w, HWND_TOP);
        } else {
            parent->children.push_back(w);  // new children go to the bottom: first made, first in order
        }
        // Needs the parent, the rectangle and the client area set above: the first decides whether
        // there is a surface, the second its size.
        EnsureSurface(w);
        hwnd = w->handle;
        cs.lpCreateParams = param;
        cs.hInstance = inst;
        cs.hMenu = menuOrId;
        cs.hwndParent = parentOrOwner;
        cs.cy = height;
        cs.cx = width;
        cs.y = y;
        cs.x = x;
        // The creation data carries the style as the caller gave it, with WS_VISIBLE still in it
        // but without the caption and sibling bits added to overlapped windows.
        cs.style = static_cast<LONG>(style);
        cs.lpszName = windowName;
        cs.lpszClass = className;
        cs.dwExStyle = exStyle;
        showIt = (style & WS_VISIBLE) != 0;
    }
    // Cleared before the call, so a window the hook itself creates on this thread does not run the
    // hook again.
    if (WINCREATEHOOK hook = t_createHook) {
        void* ctx = t_createHookContext;
        t_createHook = nullptr;
        t_createHookContext = nullptr;
        hook(hwnd, &cs, ctx);
    }
    if ((style & WS_THICKFRAME) || !(style & (WS_CHILD | WS_POPUP))) {
        MINMAXINFO mmi = DefaultMinMaxInfo(hwnd);
        Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    }
    // A zero answer refuses the window. It is freed directly, without WM_DESTROY, because it was
    // never told WM_CREATE. A failing WM_CREATE below goes through DestroyWindow instead.
    if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        FreeTree(hwnd);
        SetError(0);
        return nullptr;
    }
    {
        RECT r;
        {
            Lock l(TreeLock());
            Window* w = W(hwnd);
            if (!w) return nullptr;
            r = w->rect;
        }
        // With FALSE the parameter is a single RECT rather than NCCALCSIZE_PARAMS: the window
        // rectangle goes in, the client rectangle comes back in the same coordinates and is made
        // relative to the window below.
        Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) return nullptr;
        RECT c = RectOffset(r, -w->rect.left, -w->rect.top);
        if (c.right < c.left) c.right = c.left;
        if (c.bottom < c.top) c.bottom = c.top;
        w->client = c;
    }
    if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        SetError(0);
        return nullptr;
    }
    HWND parentH = nullptr;
    WPARAM idWord = 0;
    bool notifyParent = false;
    LPARAM sizeLp = 0, moveLp = 0;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) return nullptr;
        w->created = true;
        sizeLp = MAKELPARAM(static_cast<WORD>(ClientWidth(w)), static_cast<WORD>(ClientHeight(w)));
        POINT co{w->rect.left + w->client.left, w->rect.top + w->client.top};
        // Coordinates are packed as 16-bit halves, so a negative one has to be read back as
        // signed: -5 travels as 0xFFFB.
        moveLp = MAKELPARAM(static_cast<WORD>(co.x), static_cast<WORD>(co.y));
        // A child moved onto the desktop has no parent to tell.
        if ((w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && w->parent && w->parent != Desktop()) {
            notifyParent = true;
            parentH = w->parent->handle;
            // The low word holds the event and the high word the child's id, so ids above 65535
            // arrive cut to 16 bits.
            idWord = MAKEWPARAM(static_cast<WORD>(WM_CREATE), static_cast<WORD>(w->id));
        }
    }
    Send(hwnd, WM_SIZE, SIZE_RESTORED, sizeLp);
    Send(hwnd, WM_MOVE, 0, moveLp);
    if (notifyParent) Send(parentH, WM_PARENTNOTIFY, idWord, reinterpret_cast<LPARAM>(hwnd));
    if (!IsWindow(hwnd)) return nullptr;
    if (showIt) {
        // Minimized wins when both state styles are given. A plain child is shown with SW_SHOWNA,
        // which neither activates it nor changes its place among its siblings.
        int cmd = SW_SHOW;
        if (style & WS_MAXIMIZE) cmd = SW_SHOWMAXIMIZED;
        if (style & WS_MINIMIZE) cmd = SW_SHOWMINIMIZED;
        if (style & WS_CHILD) cmd = (cmd == SW_SHOW) ? SW_SHOWNA : cmd;
        ShowWindow(hwnd, cmd);
    }
    SetError(0);
    return hwnd;
}

// Takes a window down in a fixed order: check the thread, mark it, tell the parent, destroy the
// owned windows, hide it, send WM_DESTROY downwards, then free upwards. Both the window and its
// handle stay valid until the last step, so handlers can still query it.
BOOL DestroyWindow(HWND hwnd) {
    HWND parentH = nullptr;
    WPARAM idWord = 0;
    bool notify = false, visible = false;
    std::vector<HWND> owned;
    DWORD ownerThread = 0;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w || w == Desktop()) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        ownerThread = w->tid;
    }
    // Only the thread that made a window destroys it; once that thread has
    // ended any thread may, or the window would be left for ever.
    if (ownerThread != CurrentThreadId() && QueueOfThread(ownerThread)) {
        SetError(5);
        return FALSE;
    }
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // A handler that calls DestroyWindow on a window already being destroyed lands here and
        // gets TRUE, which stops the recursion. The flag is set before the first message goes out.
        if (w->destroying) return TRUE;
        w->destroying = true;
        // A child moved onto the desktop has no parent to tell.
        if ((w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && w->parent && w->parent != Desktop()) {
            notify = true;
            parentH = w->parent->handle;
            idWord = MAKEWPARAM(static_cast<WORD>(WM_DESTROY), static_cast<WORD>(w->id));
        }
        visible = (w->style & WS_VISIBLE) != 0;
        // Collected as handles, because destroying one owned window changes the table being walked
        // and may take others with it.
        for (auto& [h, o] : Handles().windows)
            if (o->owner == w && !o->destroying) owned.push_back(o->handle);
    }
    if (notify) Send(parentH, WM_PARENTNOTIFY, idWord, reinterpret_cast<LPARAM>(hwnd));
    InputWindowDestroying(hwnd);
    for (HWND o : owned) {
        bool sameThread;
        {
            Lock l(TreeLock());
            Window* ow = W(o);
            sameThread = ow && ow->tid == CurrentThreadId();
        }
        // Owned windows of other threads are left alone, since a living thread's windows can't be
        // destroyed from here. FreeTree later clears their owner.
        if (sameThread) DestroyWindow(o);
    }
    // Hiding goes through SetWindowPos, so that the parent and siblings repaint what the window
    // covered and the back-end takes a top-level window off the screen.
    if (visible)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    InputWindowHidden(hwnd);
    SendDestroyTree(hwnd);
    FreeTree(hwnd);
    SetError(0);
    return TRUE;
}

// ---------------------------------------------------------------- tree

HWND GetParent(HWND hwnd) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A child answers with its parent and a popup with its owner. An overlapped window answers
    // null even if it has an owner, and so does a child placed directly on the desktop.
    // GetAncestor with GA_PARENT reports the desktop in such cases.
    if (w->style & WS_CHILD) return (w->parent && w->parent != Desktop()) ? w->parent->handle : nullptr;
    if (w->style & WS_POPUP) return w->owner ? w->owner->handle : nullptr;
    return nullptr;
}

// Moves a window by hiding it under the old parent, relinking it and showing it under the new one,
// so both places repaint. The styles are left as they are: WS_CHILD does not follow the change, so
// a caller that wants it to must set it.
HWND SetParent(HWND child, HWND newParent) {
    HWND old;
    bool wasVisible;
    {
        Lock l(TreeLock());
        Window* w = W(child);
        Window* np = newParent ? W(newParent) : Desktop();
        if (!w || !np || w == Desktop()) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // The walk starts at the new parent itself, so w as its own parent is refused too. A loop
        // in the tree would keep climbs such as TopLevelOf from ending.
        for (Window* p = np; p; p = p->parent)
            if (p == w) {  // a window cannot become its own descendant
                SetError(87);
                return nullptr;
            }
        old = w->parent ? w->parent->handle : nullptr;
        wasVisible = (w->style & WS_VISIBLE) != 0;
    }
    if (wasVisible)
        SetWindowPos(child, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    {
        Lock l(TreeLock());
        // Hiding sent messages without the lock, so both windows are looked up afresh before the
        // links change.
        Window* w = W(child);
        Window* np = newParent ? W(newParent) : Desktop();
        if (!w || !np) return nullptr;
        bool wasTop = IsTopLevel(w);
        // DCs are let go before the surface they draw on changes. A former top-level window also
        // gives up its back-end window, as it will now draw inside another one.
        ReleaseWindowDCs(w);
        if (wasTop) BackendWindowDestroyed(w);
        Unlink(w);
        w->parent = np;
        TreeChanged();
        if (np == Desktop()) {
            LinkAt(w, HWND_TOP);
        } else {
            // Reparented windows go to the front of their siblings, while children made by
            // CreateWindowEx go to the back. Ownership applies to top-level windows, so it ends
            // here.
            np->children.insert(np->children.begin(), w);
            w->owner = nullptr;
        }
        EnsureSurface(w);
        // Descendants drew into the old top-level surface.
        std::vector<Window*> stack(w->children.begin(), w->children.end());
        while (!stack.empty()) {
            Window* d = stack.back();
            stack.pop_back();
            ReleaseWindowDCs(d);
            stack.insert(stack.end(), d->children.begin(), d->children.end());
        }
    }
    if (wasVisible)
        SetWindowPos(child, nullptr, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Lock l(TreeLock());
    return old == Desktop()->handle ? Desktop()->handle : old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Leaves out message-only windows; hidden ones stay in the list.
    auto visibleList = [](Window* p) {
        std::vector<Window*> v;
        for (Window* c : p->children)
            if (!c->messageOnly) v.push_back(c);
        return v;
    };
    switch (cmd) {
    case GW_CHILD: {
        auto v = visibleList(w);
        return v.empty() ? nullptr : v.front()->handle;
    }
    case GW_OWNER:
        return w->owner ? w->owner->handle : nullptr;
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        if (!w->parent) return nullptr;
        auto v = visibleList(w->parent);
        if (v.empty()) return nullptr;
        if (cmd == GW_HWNDFIRST) return v.front()->handle;
        if (cmd == GW_HWNDLAST) return v.back()->handle;
        auto it = std::find(v.begin(), v.end(), w);
        // A message-only window is not in its own filtered list, so it has no next or previous
        // sibling.
        if (it == v.end()) return nullptr;
        if (cmd == GW_HWNDNEXT) return (it + 1 == v.end()) ? nullptr : (*(it + 1))->handle;
        return it == v.begin() ? nullptr : (*(it - 1))->handle;
    }
    // Finds the frontmost popup directly owned by the window that is shown and enabled; popups
    // owned through another popup are not considered.
    case GW_ENABLEDPOPUP: {
        for (Window* c : Desktop()->children)
            if (c->owner == w && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) && (c->style & WS_POPUP))
                return c->handle;
        return nullptr;
    }
    default:
        SetError(87);
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : GetDesktopWindow(), GW_CHILD); }
HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

// GA_PARENT can return the desktop, GA_ROOT stops just below it, and GA_ROOTOWNER goes on from
// there along the owners. A dialog owned by a main window has itself as root and the main window
// as root owner.
HWND GetAncestor(HWND hwnd, UINT flags) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w || w == Desktop()) return nullptr;
    switch (flags) {
    case GA_PARENT:
        return w->parent ? w->parent->handle : nullptr;
    case GA_ROOT:
        return TopLevelOf(w)->handle;
    case GA_ROOTOWNER: {
        Window* r = TopLevelOf(w);
        while (r->owner) r = r->owner;
        return r->handle;
    }
    default:
        return nullptr;
    }
}

HWND GetDlgItem(HWND parent, int id) {
    Lock l(TreeLock());
    Window* w = W(parent);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Looks at direct children, front to back, so with duplicate ids the frontmost wins. Ids are
    // compared as int; a missing id gives null without setting an error.
    for (Window* c : w->children)
        if (static_cast<int>(c->id) == id) return c->handle;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // For a window that is not a child this field holds the menu handle given at creation, so 0 is
    // returned instead.
    return (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dlg, id);
    return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

// Lists each window before its own children, front to back. The caller must hold TreeLock. Handles
// are gathered rather than pointers, so the list can be used after the lock is released.
static void CollectDescendants(Window* w, std::vector<HWND>& out) {
    for (Window* c : w->children) {
        if (c->messageOnly) continue;
        out.push_back(c->handle);
        CollectDescendants(c, out);
    }
}

// Works on a snapshot taken under the lock, then calls back without it, so the callback may
// create, move or destroy windows. Ones it creates are not visited. FALSE means a callback stopped
// the walk, or the parent or callback was not valid.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    std::vector<HWND> list;
    {
        Lock l(TreeLock());
        Window* w = parent ? W(parent) : Desktop();
        if (!w) return FALSE;
        CollectDescendants(w, list);
    }
    for (HWND h : list) {
        if (!IsWindow(h)) continue;  // destroyed by an earlier callback
        if (!proc(h, lParam)) return FALSE;
    }
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    std::vector<HWND> list;
    {
        Lock l(TreeLock());
        for (Window* c : Desktop()->children)
            if (!c->messageOnly) list.push_back(c->handle);
    }
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    std::vector<HWND> list;
    {
        Lock l(TreeLock());
        for (Window* c : Desktop()->children)
            if (!c->messageOnly && c->tid == threadId) list.push_back(c->handle);
    }
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

// Climbs as long as the window reached has WS_CHILD, so a popup is not a child of its owner, and a
// window is not a child of itself.
BOOL IsChild(HWND parent, HWND hwnd) {
    Lock l(TreeLock());
    Window* p = W(parent);
    Window* w = W(hwnd);
    if (!p || !w) return FALSE;
    for (Window* c = w; c && (c->style & WS_CHILD); c = c->parent)
        if (c->parent == p) return TRUE;
    return FALSE;
}

// Searches direct children, resuming behind childAfter when it is given, so repeated calls can
// step through the matches. A childAfter that is not in the list yields null. Names and titles
// compare without regard to case.
HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
    Lock l(TreeLock());
    Window* p = parent ? (parent == HWND_MESSAGE ? Desktop() : W(parent)) : Desktop();
    if (!p) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    WndClass* cls = nullptr;
    if (className) {
        cls = FindClass(className, nullptr);
        if (!cls) return nullptr;
    }
    bool started = childAfter == nullptr;
    for (Window* c : p->children) {
        if (!started) {
            if (c->handle == childAfter) started = true;
            continue;
        }
        // Ordinary and message-only windows share the desktop's list, so each kind of search
        // passes over the other kind.
        if ((parent == HWND_MESSAGE) != c->messageOnly) continue;
        if (className) {
            // A class may be given as a small number in place of a pointer. This has to be tested
            // before the string comparison, which would read from that number as an address.
            if (IS_INTRESOURCE(className)) {
                if (c->cls->atom != static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className))) continue;
            } else if (strcasecmp(c->cls->name.c_str(), className) != 0) {
                continue;
            }
        }
        if (windowName && strcasecmp(c->text.c_str(), windowName) != 0) continue;
        return c->handle;
    }
    return nullptr;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) { return FindWindowEx(nullptr, nullptr, className, windowName); }

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w) return 0;
    if (processId) *processId = static_cast<DWORD>(getpid());
    return w->tid;
}

// ---------------------------------------------------------------- longs, props, text

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        if (w->style & WS_CHILD) return reinterpret_cast<LONG_PTR>(w->parent->handle);
        return w->owner ? reinterpret_cast<LONG_PTR>(w->owner->handle) : 0;
    case GWLP_ID:
        return w->id;
    case GWL_STYLE:
        // Going through LONG extends the sign, so WS_POPUP (0x80000000) comes back as
        // 0xFFFFFFFF80000000 in 64 bits. Compare single bits or cast back to DWORD rather than
        // comparing the whole value.
        return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA:
        return w->user;
    default:
        break;
    }
    // Indexes from zero up are byte offsets into the extra bytes reserved by the class, and the
    // whole value must fit. With 8 extra bytes and an 8-byte LONG_PTR, index 0 is valid and index
    // 4 is refused. The copy by memcpy allows offsets that are not aligned.
    if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    SetError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        // Style changes are announced to the window, which may still alter them.
        struct {
            DWORD oldStyle;
            DWORD newStyle;
        } ss{};
        {
            Lock l(TreeLock());
            Window* w = W(hwnd);
            if (!w) {
                SetError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            ss.oldStyle = index == GWL_STYLE ? w->style : w->exStyle;
            ss.newStyle = static_cast<DWORD>(value);
        }
        SendMessage(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        {
            Lock l(TreeLock());
            Window* w = W(hwnd);
            if (!w) return 0;
            if (index == GWL_STYLE) {
                // Stores what WM_STYLECHANGING left in the struct, not necessarily the value
                // passed in. The frame is not recomputed here: a changed border takes effect
                // through SetWindowPos with SWP_FRAMECHANGED, which runs CalcClient.
                w->style = ss.newStyle;
                TreeChanged();
            } else {
                w->exStyle = ss.newStyle;
            }
        }
        SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        SetError(0);
        return static_cast<LONG_PTR>(static_cast<LONG>(ss.oldStyle));
    }
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    // The previous value may itself be 0, so the error is cleared first: a result of 0 with no
    // error set means success.
    SetError(0);
    switch (index) {
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        // The former procedure is returned so that a caller replacing it can pass messages on to
        // it.
        w->proc = reinterpret_cast<WNDPROC>(value);
        TreeChanged();
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT: {
        old = w->owner ? reinterpret_cast<LONG_PTR>(w->owner->handle) : 0;
        if (!(w->style & WS_CHILD)) {
            Window* o = W(reinterpret_cast<HWND>(value));
            // The owner is stored as a top-level window, and an unknown handle clears it. A window
            // that would own itself gets no owner, since the loops that follow owners in OwnedBy
            // and GetAncestor would not end.
            w->owner = o ? TopLevelOf(o) : nullptr;
            if (w->owner == w) w->owner = nullptr;
            TreeChanged();
        }
        return old;
    }
    case GWLP_ID:
        old = w->id;
        w->id = value;
        TreeChanged();
        return old;
    case GWLP_USERDATA:
        old = w->user;
        w->user = value;
        return old;
    default:
        break;
    }
    if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return old;
    }
    SetError(ERROR_INVALID_INDEX);
    return 0;
}

LONG GetWindowLong(HWND hwnd, int index) {
    // The 32-bit form reads 4 bytes, so offsets 0 and 4 both fit in 8 extra bytes, where the
    // LONG_PTR form takes the whole 8 at once. Negative indexes go to GetWindowLongPtr and its
    // answer is cut to 32 bits, so read pointers with that function directly.
    if (index >= 0) {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (static_cast<size_t>(index) + 4 > w->extra.size()) {
            SetError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG v;
        std::memcpy(&v, w->extra.data() + index, 4);
        return v;
    }
    return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    if (index >= 0) {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (static_cast<size_t>(index) + 4 > w->extra.size()) {
            SetError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG old;
        std::memcpy(&old, w->extra.data() + index, 4);
        std::memcpy(w->extra.data() + index, &value, 4);
        return old;
    }
    // Styles travel as 32-bit values: keep their bits, not their sign.
    LONG_PTR v = (index == GWL_STYLE || index == GWL_EXSTYLE) ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                              : static_cast<LONG_PTR>(value);
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, v));
}

WORD GetWindowWord(HWND hwnd, int index) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    // Reads extra bytes alone, two at a time; the named negative indexes are refused. The error
    // tells a bad window from a bad index.
    if (!w || index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) {
        SetError(w ? ERROR_INVALID_INDEX : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WORD v;
    std::memcpy(&v, w->extra.data() + index, 2);
    return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w || index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) {
        SetError(w ? ERROR_INVALID_INDEX : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WORD old;
    std::memcpy(&old, w->extra.data() + index, 2);
    std::memcpy(w->extra.data() + index, &value, 2);
    return old;
}

// Builds the key under which a property is stored. Names are lowered, so lookups ignore case; a
// name given as a small number, say 123, becomes "#123" and shares its entry with that string. The
// callers filter out null names first.
static std::string PropKey(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
    std::string k = name;
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w || !name) {
        SetError(w ? 87 : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::string k = PropKey(name);
    // One entry per key: setting a name again replaces its value. Nothing here releases what the
    // value refers to, so that stays the caller's job, also when the window is destroyed.
    for (auto& p : w->props)
        if (p.first == k) {
            p.second = data;
            return TRUE;
        }
    w->props.emplace_back(k, data);
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w || !name) return nullptr;
    std::string k = PropKey(name);
    for (auto& p : w->props)
        if (p.first == k) return p.second;
    // Null means both "no such property" and a stored null, so a caller that stores null can't
    // tell the two apart.
    return nullptr;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w || !name) return nullptr;
    std::string k = PropKey(name);
    for (size_t i = 0; i < w->props.size(); ++i)
        if (w->props[i].first == k) {
            HANDLE d = w->props[i].second;
            w->props.erase(w->props.begin() + static_cast<std::ptrdiff_t>(i));
            return d;
        }
    return nullptr;
}

int SetWindowText(HWND hwnd, LPCSTR text) {
    if (!IsWindow(hwnd)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The text is passed as a message rather than stored here, so the window procedure can act on
    // it. Null is sent as an empty string.
    return static_cast<int>(SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}

int GetWindowText(HWND hwnd, LPSTR buf, int max) {
    if (!buf || max <= 0) return 0;
    bool own;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            buf[0] = 0;
            return 0;
        }
        own = w->tid == CurrentThreadId();
        if (!own) {
            // Another thread's window answers from what it holds, without
            // waiting for that thread.
            int len = static_cast<int>(std::min<size_t>(w->text.size(), static_cast<size_t>(max - 1)));
            // At most max - 1 characters are copied, leaving room for the closing zero: "Notepad"
            // into a buffer of 5 gives "Note" and returns 4.
            std::memcpy(buf, w->text.data(), static_cast<size_t>(len));
            buf[len] = 0;
            return len;
        }
    }
    // Leaves a valid empty string even if the window procedure does not answer WM_GETTEXT.
    buf[0] = 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLength(HWND hwnd) {
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (w->tid != CurrentThreadId()) return static_cast<int>(w->text.size());
    }
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---------------------------------------------------------------- geometry

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // Carries a change through in phases: propose it with WM_WINDOWPOSCHANGING, apply it to the
    // tree, ask for the client area, invalidate and tell the back-end, then report it with
    // WM_WINDOWPOSCHANGED. The lock is dropped for each message, so the window is looked up again
    // in each phase.
    WINDOWPOS wp{};
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w || w == Desktop()) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Parts the caller leaves out are filled with the current values. The window then sees a
        // complete rectangle, and the comparison further down finds no change in them.
        if (flags & SWP_NOMOVE) {
            x = w->rect.left;
            y = w->rect.top;
        }
        if (flags & SWP_NOSIZE) {
            cx = w->rect.right - w->rect.left;
            cy = w->rect.bottom - w->rect.top;
        }
        if (cx < 0) cx = 0;
        if (cy < 0) cy = 0;
        // Asking for the state the window already has is dropped, so showing and hiding below
        // stand for real changes.
        if ((flags & SWP_SHOWWINDOW) && (w->style & WS_VISIBLE)) flags &= ~SWP_SHOWWINDOW;
        if ((flags & SWP_HIDEWINDOW) && !(w->style & WS_VISIBLE)) flags &= ~SWP_HIDEWINDOW;
        wp = WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags};
    }
    if (!(flags & SWP_NOSENDCHANGING)) SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    // The handler may have edited the proposal, including its flags, so the edited ones are used
    // from here on.
    flags = wp.flags;
    RECT oldRect, oldClient, oldSurfaceRect{};
    bool oldVisible, moved, sized, showing, hiding, topLevel;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) return FALSE;
        topLevel = IsTopLevel(w);
        oldRect = w->rect;
        oldClient = w->client;
        oldVisible = VisibleChain(w);
        // The covered area is noted before anything changes; it is needed later to repaint what
        // lay beneath.
        if (oldVisible) {
            POINT po = ClientOrigin(w->parent);
            oldSurfaceRect = RectOffset(oldRect, po.x, po.y);  // screen coordinates
        }
        if (!(flags & SWP_NOZORDER)) {
            // The topmost bit is changed before LinkAt, because LinkAt reads it to choose the
            // group the window goes into.
            if (wp.hwndInsertAfter == HWND_TOPMOST && topLevel) w->exStyle |= WS_EX_TOPMOST;
            if (wp.hwndInsertAfter == HWND_NOTOPMOST && topLevel) w->exStyle &= ~WS_EX_TOPMOST;
            LinkAt(w, wp.hwndInsertAfter);
        }
        RECT nr{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
        moved = nr.left != oldRect.left || nr.top != oldRect.top;
        sized = (nr.right - nr.left) != (oldRect.right - oldRect.left) ||
                (nr.bottom - nr.top) != (oldRect.bottom - oldRect.top);
        w->rect = nr;
        // normal follows the window while it is neither minimized nor maximized. ShowWindow sets
        // those bits before calling here, so the parked or full-screen rectangle does not replace
        // the one to restore.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normal = nr;
        showing = (flags & SWP_SHOWWINDOW) != 0;
        hiding = (flags & SWP_HIDEWINDOW) != 0;
        if (showing) w->style |= WS_VISIBLE;
        if (hiding) w->style &= ~WS_VISIBLE;
    }
    if (sized || moved || (flags & SWP_FRAMECHANGED)) CalcClient(hwnd, oldRect, oldClient, &wp);
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) return FALSE;
        EnsureSurface(w);
        bool nowVisible = VisibleChain(w);
        bool clientMoved = w->client.left != oldClient.left || w->client.top != oldClient.top ||
                           w->client.right != oldClient.right || w->client.bottom != oldClient.bottom;
        if (hiding) ForgetUpdate(w);
        if (!(flags & SWP_NOREDRAW)) {
            // What the window covered before shows its parent and siblings again.
            if (oldVisible && !topLevel && (moved || sized || hiding || !(flags & SWP_NOZORDER))) {
                Window* p = w->parent;
                POINT po = ClientOrigin(p);
                Rects exposed{RectOffset(oldSurfaceRect, -po.x, -po.y)};
                // What the window still covers needs no repaint by the parent. A child moved from
                // (0,0)-(100,50) to (20,0)-(120,50) exposes just (0,0)-(20,50). Top-level windows
                // are left out, since each has its own surface.
                if (nowVisible) RectsSubtract(exposed, w->rect);
                InvalidateWindow(p, &exposed, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            }
            if (nowVisible && (showing || sized || clientMoved || (moved && !topLevel) || (flags & SWP_FRAMECHANGED) ||
                               !(flags & SWP_NOZORDER))) {
                bool zOnly = !showing && !sized && !moved && !clientMoved && !(flags & SWP_FRAMECHANGED);
                int ow = oldClient.right - oldClient.left, oh = oldClient.bottom - oldClient.top;
                int nw = ClientWidth(w), nh = ClientHeight(w);
                bool originMoved = w->client.left != oldClient.left || w->client.top != oldClient.top;
                // A window whose class does not ask for a full redraw keeps what
                // it drew; only the newly uncovered part and the frame are
                // painted, with the children (or their parts) it uncovers.
                bool partial = !showing && !(flags & SWP_FRAMECHANGED) && !originMoved && !(moved && !topLevel) &&
                               !(ow != nw && (w->cls->style & CS_HREDRAW)) &&
                               !(oh != nh && (w->cls->style & CS_VREDRAW));
                if (zOnly && topLevel) {
                    // Each top-level window has its own surface: nothing to redraw.
                } else if (partial) {
                    // A client area growing from 200 by 100 to 300 by 100 repaints
                    // (200,0)-(300,100) and keeps the rest. When it shrinks nothing is left over,
                    // and the frame alone is redrawn.
                    Rects grown{RECT{0, 0, nw, nh}};
                    RectsSubtract(grown, RECT{0, 0, ow, oh});
                    if (!grown.empty()) InvalidateWindow(w, &grown, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
                    Rects none;
                    InvalidateWindow(w, &none, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
                } else {
                    InvalidateWindow(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
                }
            }
        }
        if (topLevel) {
            if (showing) BackendWindowShown(w);
            if (hiding) BackendWindowHidden(w);
            if ((moved || sized) && !hiding && (w->style & WS_VISIBLE)) BackendWindowMoved(w);
        }
        // The own DC keeps its surface, origin and clipping between uses, and this change may have
        // altered each of them.
        if (w->ownDC)
            GdiUpdateSurfaceDC(w->ownDC, TopLevelOf(w)->surface.get(), SurfaceClientOrigin(w), VisibleRects(w, true));
        // The flags and rectangle now report what really happened, so the receiver of
        // WM_WINDOWPOSCHANGED can rely on SWP_NOSIZE and SWP_NOMOVE even when the caller asked for
        // a move that changed nothing.
        if (!sized) wp.flags |= SWP_NOSIZE;
        if (!moved) wp.flags |= SWP_NOMOVE;
        wp.x = w->rect.left;
        wp.y = w->rect.top;
        wp.cx = w->rect.right - w->rect.left;
        wp.cy = w->rect.bottom - w->rect.top;
        // A new frame style or scroll bar can change the client width while the window keeps its
        // size; that counts as a size change for the receiver.
        if (clientMoved && !sized && (w->client.right - w->client.left) != (oldClient.right - oldClient.left))
            wp.flags &= ~SWP_NOSIZE;
    }
    if (hiding) InputWindowHidden(hwnd);
    // SWP_NOSENDCHANGING suppresses the final message just when nothing moved, resized, appeared
    // or vanished.
    if (!(flags & SWP_NOSENDCHANGING) || moved || sized || showing || hiding)
        SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    // Comes last, when geometry and visibility are settled. A window that was already visible is
    // not activated here.
    if (showing && topLevel && !(flags & SWP_NOACTIVATE)) ActivateTopLevel(hwnd, false);
    SetError(0);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// A minimized window takes the popups it owns off the screen with it, and
// brings back those it took when it is shown again (WM_SHOWWINDOW says why).
static void ShowOwnedWithOwner(HWND owner, bool show) {
    std::vector<HWND> owned;
    {
        Lock l(TreeLock());
        Window* o = W(owner);
        if (!o) return;
        for (Window* t : Desktop()->children) {
            if (t->owner != o || t->destroying) continue;
            // The mark is read before the next line rewrites it. Hiding marks the popups that were
            // visible; showing brings back the marked ones and clears the mark. A popup the
            // program had hidden itself therefore stays hidden.
            if (show ? t->hiddenWithOwner : ((t->style & WS_VISIBLE) != 0)) owned.push_back(t->handle);
            t->hiddenWithOwner = !show && (t->style & WS_VISIBLE);
        }
    }
    for (HWND h : owned) {
        SendMessage(h, WM_SHOWWINDOW, show ? TRUE : FALSE, show ? SW_PARENTOPENING : SW_PARENTCLOSING);
        SetWindowPos(
            h, nullptr, 0, 0, 0, 0,
            (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

namespace {

// `r` moved into the desktop's work area, and made smaller where it is
// larger; as it is when the back-end knows of no work area.
RECT FitWorkArea(RECT r) {
    RECT area;
    if (!BackendWorkArea(&area)) return r;
    // The size is limited first, so that area.right - w is not less than area.left, as std::clamp
    // requires. In a work area of (0,0)-(1920,1040), the rectangle (1800,900)-(2200,1200) keeps
    // its 400 by 300 and moves to (1520,740)-(1920,1040).
    const int w = std::min<int>(r.right - r.left, area.right - area.left);
    const int h = std::min<int>(r.bottom - r.top, area.bottom - area.top);
    const int x = std::clamp<int>(r.left, area.left, area.right - w);
    const int y = std::clamp<int>(r.top, area.top, area.bottom - h);
    return RECT{x, y, x + w, y + h};
}

// The window's size and its client area's width, as SetWindowPos compares
// them to decide whether the window hears WM_SIZE.
struct SizeSeen {
    int width = 0, height = 0, clientWidth = 0;
    bool operator==(const SizeSeen&) const = default;
};

SizeSeen SizeOf(HWND hwnd) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w) return SizeSeen{};
    return SizeSeen{w->rect.right - w->rect.left, w->rect.bottom - w->rect.top, w->client.right - w->client.left};
}

// A window maximized, minimized or restored hears its new state in WM_SIZE
// even where its size stays (a frame of the screen's size restored to the
// same size): what lays itself out by that state would miss the change.
void TellStateKept(HWND hwnd, const SizeSeen& before) {
    // If the size did change, SetWindowPos has already reported it and a second WM_SIZE would be a
    // repeat. So `before` must be taken ahead of the SetWindowPos call.
    if (!(SizeOf(hwnd) == before)) return;
    WPARAM kind = SIZE_RESTORED;
    LPARAM size = 0;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) return;
        if (w->style & WS_MAXIMIZE) kind = SIZE_MAXIMIZED;
        if (w->style & WS_MINIMIZE) kind = SIZE_MINIMIZED;
        size = MAKELPARAM(static_cast<WORD>(ClientWidth(w)), static_cast<WORD>(ClientHeight(w)));
    }
    SendMessage(hwnd, WM_SIZE, kind, size);
}

}  // namespace

// Turns a show command into style bits, a rectangle and a SetWindowPos call. The state is read
// once at the start, and the later decisions use that snapshot. The result says whether the
// window's own visible bit was set before, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int cmd) {
    bool wasVisible, isChild, minimized, maximized, restoreMaximized;
    RECT normal;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w || w == Desktop()) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasVisible = (w->style & WS_VISIBLE) != 0;
        isChild = (w->style & WS_CHILD) != 0;
        minimized = (w->style & WS_MINIMIZE) != 0;
        maximized = (w->style & WS_MAXIMIZE) != 0;
        restoreMaximized = w->restoreMaximized;
        normal = w->normal;
    }
    // Restored from minimized, a window that was maximized is maximized again.
    if (minimized && restoreMaximized && (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL || cmd == SW_SHOWDEFAULT))
        cmd = SW_SHOWMAXIMIZED;
    UINT activate = isChild ? SWP_NOACTIVATE : 0;
    // WM_SHOWWINDOW goes out just when visibility changes, and before SetWindowPos makes the
    // change.
    auto sendShow = [&](bool show) {
        if (show != wasVisible) SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    };
    // Changes the style bits alone. The SetWindowPos call that follows it in each case passes
    // SWP_FRAMECHANGED, so the frame matches the new state.
    auto setState = [&](DWORD add, DWORD remove) {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (w) w->style = (w->style & ~remove) | add;
    };
    switch (cmd) {
    case SW_HIDE:
        if (!wasVisible) return FALSE;
        sendShow(false);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case SW_SHOWMAXIMIZED: {
        sendShow(true);
        // Starts from the default limits and lets the window adjust them; the maximized rectangle
        // is taken from its answer.
        MINMAXINFO mmi = DefaultMinMaxInfo(hwnd);
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        RECT r{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
               mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
        // A minimized window's rect is its parking place far off the screen, so the place to
        // restore is saved just when coming from the normal state.
        if (!maximized && !minimized) {
            Lock l(TreeLock());
            if (Window* w = W(hwnd)) w->normal = w->rect;
        }
        const SizeSeen before = SizeOf(hwnd);
        setState(WS_MAXIMIZE, WS_MINIMIZE);
        SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_SHOWWINDOW | SWP_FRAMECHANGED | activate);
        if (!maximized) TellStateKept(hwnd, before);
        if (minimized) ShowOwnedWithOwner(hwnd, true);
        break;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
        sendShow(true);
        {
            Lock l(TreeLock());
            Window* w = W(hwnd);
            if (w && !maximized && !minimized) w->normal = w->rect;
            // Remembers whether to go back to maximized. Minimizing a second time must not touch
            // it, since the maximized bit is already cleared by then.
            if (w && !minimized) w->restoreMaximized = maximized;
        }
        setState(WS_MINIMIZE, WS_MAXIMIZE);
        UINT f = SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOZORDER;
        if (cmd != SW_SHOWMINIMIZED) f |= SWP_NOACTIVATE;
        // A minimized window keeps WS_VISIBLE and is parked far outside the screen, so it counts
        // as shown in IsWindowVisible.
        SetWindowPos(hwnd, nullptr, -32000, -32000, GetSystemMetrics(SM_CXMINIMIZED), GetSystemMetrics(SM_CYMINIMIZED),
                     f);
        if (!minimized) ShowOwnedWithOwner(hwnd, false);
        if (cmd == SW_MINIMIZE && GetActiveWindow() == hwnd) SetActiveWindow(nullptr);
        break;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
    case SW_SHOWNOACTIVATE:
        sendShow(true);
        if (minimized || maximized) {
            // It goes back to its place and size from before, within what
            // the desktop's panels leave free.
            if (!isChild) normal = FitWorkArea(normal);
            const SizeSeen before = SizeOf(hwnd);
            setState(0, WS_MINIMIZE | WS_MAXIMIZE);
            // A window last at (100,100)-(900,700) before it was maximized returns there at 800 by
            // 600. The state bits are already cleared, so SetWindowPos records this rectangle as
            // normal again.
            SetWindowPos(hwnd, HWND_TOP, normal.left, normal.top, normal.right - normal.left,
                         normal.bottom - normal.top,
                         SWP_SHOWWINDOW | SWP_FRAMECHANGED | (cmd == SW_SHOWNOACTIVATE ? SWP_NOACTIVATE : activate));
            TellStateKept(hwnd, before);
            if (minimized) ShowOwnedWithOwner(hwnd, true);
        } else {
            SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                         SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE |
                             (cmd == SW_SHOWNOACTIVATE ? SWP_NOACTIVATE : activate) | (isChild ? SWP_NOZORDER : 0));
        }
        break;
    case SW_SHOW:
        sendShow(true);
        // SW_SHOW leaves a minimized or maximized state as it is, while SW_RESTORE ends it.
        // Children keep their place among their siblings.
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | activate | (isChild ? SWP_NOZORDER : 0));
        break;
    case SW_SHOWNA:
        sendShow(true);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
        break;
    default:
        SetError(87);
        return wasVisible;
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    // True when the ancestors are shown as well, unlike the bare style bit that ShowWindow
    // returns.
    return w && VisibleChain(w);
}

BOOL IsIconic(HWND hwnd) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    bool wasDisabled;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // Both sides are equal when the window already is in the wanted state; enabling an enabled
        // window compares false with false. It then returns without a message. The result is the
        // earlier state: nonzero means it was disabled.
        if (wasDisabled == !enable) return wasDisabled;
        if (enable) {
            w->style &= ~WS_DISABLED;
        } else {
            w->style |= WS_DISABLED;
        }
    }
    if (!enable) {
        // A disabled window keeps neither the focus nor the capture.
        HWND f = GetFocus();
        // The focus may sit in a control inside the disabled window, so descendants are checked
        // too.
        if (f && (f == hwnd || IsChild(hwnd, f))) SetFocus(nullptr);
        if (GetCapture() == hwnd) ReleaseCapture();
    }
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w || !rect) {
        SetError(w ? 87 : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, ClientWidth(w), ClientHeight(w)};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w || !rect) {
        SetError(w ? 87 : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // rect is stored relative to the parent's client area, so the screen position is worked out;
    // for a top-level window the two agree.
    POINT o = WindowOrigin(w);
    *rect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w || !wp) return FALSE;
    wp->length = sizeof(WINDOWPLACEMENT);
    wp->flags = 0;
    // Hidden is tested first, so a window hidden while maximized reports SW_HIDE. Its restore
    // rectangle still comes from normal.
    wp->showCmd = !(w->style & WS_VISIBLE)   ? SW_HIDE
                  : (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                  : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                             : SW_SHOWNORMAL;
    wp->ptMinPosition = POINT{-1, -1};
    wp->ptMaxPosition = POINT{-1, -1};
    wp->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normal : w->rect;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w || !pt) return FALSE;
    POINT o = ClientOrigin(w);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w || !pt) return FALSE;
    POINT o = ClientOrigin(w);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count) {
    Lock l(TreeLock());
    Window* a = from ? W(from) : Desktop();
    Window* b = to ? W(to) : Desktop();
    if (!a || !b) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    POINT oa = ClientOrigin(a), ob = ClientOrigin(b);
    // One offset fits all points, as both origins are in screen coordinates. From a client origin
    // of (104,73) to one of (115,94) the offset is (-11,-21), so (20,30) becomes (9,9). A null
    // window stands for the desktop.
    int dx = oa.x - ob.x, dy = oa.y - ob.y;
    for (UINT i = 0; pts && i < count; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    // Two windows with the same origin also return 0, so the cleared error tells that from a
    // failure.
    SetError(0);
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION;  // overlapped windows always have one
    // The reverse of taking the frame off: a client area of (0,0)-(200,100) with a caption and
    // sizable frame but no menu becomes (-4,-23)-(204,104). Scroll bars are not included.
    RECT in = NonClientInsets(style, exStyle, menu != FALSE);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// Tests direct children, front to back, with a point in the parent's client coordinates. A point
// outside the client area gives null; one inside that hits no child gives the parent itself.
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
    Lock l(TreeLock());
    Window* p = W(parent);
    if (!p) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    RECT cr{0, 0, ClientWidth(p), ClientHeight(p)};
    if (p == Desktop()) {
        cr = p->rect;
    } else if (!PtInRect(&cr, pt)) {
        return nullptr;
    }
    for (Window* c : p->children) {
        if (c->messageOnly) continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
        if (PtInRect(&c->rect, pt)) return c->handle;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }

HWND WindowFromPoint(POINT pt) { return WindowFromPointPassing(pt, nullptr, 0); }

// Finds the window under a screen point while ignoring the ones in `passed`, along with what is
// inside them. It first picks the frontmost shown top-level window, then goes down through its
// children. WindowFromPoint calls it with an empty list.
HWND winsys::WindowFromPointPassing(POINT pt, const HWND* passed, std::size_t count) {
    Lock l(TreeLock());
    auto skipped = [&](const Window* w) { return std::find(passed, passed + count, w->handle) != passed + count; };
    Window* found = nullptr;
    for (Window* t : Desktop()->children) {
        if (t->messageOnly || !(t->style & WS_VISIBLE) || skipped(t)) continue;
        if (PtInRect(&t->rect, pt)) {
            found = t;
            break;
        }
    }
    if (!found) return nullptr;
    // Descend through enabled, shown children containing the point; a
    // disabled window (one under a modal dialog) keeps its children too.
    if (found->style & WS_DISABLED) return found->handle;
    for (;;) {
        POINT co = ClientOrigin(found);
        // Child rectangles are relative to the client area of the window reached so far, so the
        // point is converted again at each level.
        POINT local{pt.x - co.x, pt.y - co.y};
        RECT cr{0, 0, ClientWidth(found), ClientHeight(found)};
        // A point on the frame or title bar lies outside the client area, so the search ends at
        // this window.
        if (!PtInRect(&cr, local)) break;
        Window* next = nullptr;
        for (Window* c : found->children) {
            // Hidden, transparent and passed children let the point through to the siblings
            // beneath them.
            if (!(c->style & WS_VISIBLE) || (c->exStyle & WS_EX_TRANSPARENT) || skipped(c)) continue;
            if (PtInRect(&c->rect, local)) {
                next = c;
                break;
            }
        }
        // A disabled child still covers what lies beneath it, but the hit goes to its parent
        // rather than to the child or a lower sibling.
        if (!next || (next->style & WS_DISABLED)) break;
        found = next;
    }
    return found->handle;
}
