// Update regions and painting: invalidation, WM_PAINT order, BeginPaint,
// window DCs, scrolling and the plain non-client frame.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "Bridge.h"
#include "WindowCore.h"
#include "controls/ScrollBars.h"
#include "win/wingdi.h"

namespace winsys {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Bookkeeping for one live DC. `own` decides its end: EndPaint and ReleaseDC delete an entry with
// own == false but keep one with own == true, which stays until ReleaseWindowDCs runs for its
// window.
struct DcInfo {
    HWND hwnd;
    bool own;
};

// The map is allocated once and not freed, so it stays usable while other static objects are
// destroyed at exit. It has no lock of its own; access relies on TreeLock being held.
std::unordered_map<HDC, DcInfo>& Dcs() {
    static auto* m = new std::unordered_map<HDC, DcInfo>;
    return *m;
}

RECT ClientBox(const Window* w) { return RECT{0, 0, ClientWidth(w), ClientHeight(w)}; }

// RDW_ALLCHILDREN is tested first and so beats RDW_NOCHILDREN when both are set. With neither flag
// the parent's WS_CLIPCHILDREN decides: a parent that clips its children leaves their pixels
// alone, so they need no repaint on its account.
bool ChildrenTakePart(const Window* w, UINT flags) {
    if (flags & RDW_ALLCHILDREN) return true;
    if (flags & RDW_NOCHILDREN) return false;
    return !(w->style & WS_CLIPCHILDREN);
}

// The client rectangle is relative to the window's own corner, so a frameless 100x50 window has
// client {0, 0, 100, 50}. Any difference from that means there is a non-client area to paint.
bool HasFrame(const Window* w) {
    return w->client.left != 0 || w->client.top != 0 || w->client.right != (w->rect.right - w->rect.left) ||
           w->client.bottom != (w->rect.bottom - w->rect.top);
}

// Depth-first search that takes a parent before its children, so a parent's painting comes first
// and the children draw over it. A hidden window ends the descent for its whole subtree. A window
// of another thread is passed over, but its children are still searched.
void PaintWalk(Window* w, DWORD tid, Window** found) {
    if (*found || !(w->style & WS_VISIBLE)) return;
    if (w->tid == tid && NeedsPaint(w)) {
        *found = w;
        return;
    }
    for (Window* c : w->children) PaintWalk(c, tid, found);
}

// Both `clip` and `r` are in surface coordinates. The width test must come before the fill,
// because a negative width would turn into a huge size_t; an empty height simply runs no rows.
void FillSurface(Surface* s, const Rects& clip, RECT r, std::uint32_t argb) {
    for (const RECT& c : clip) {
        RECT i = RectAnd(r, c);
        if (i.right <= i.left) continue;
        for (int y = i.top; y < i.bottom; ++y)
            FillPixels(s->Row(y) + i.left, static_cast<std::size_t>(i.right - i.left), argb);
    }
}

// COLORREF keeps red in its lowest byte while the surface wants it above green and blue, so the
// channels swap places and alpha is set to opaque. RGB(255, 128, 0) is 0x000080FF as a COLORREF
// and becomes 0xFFFF8000.
std::uint32_t Argb(COLORREF c) {
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// Builds a DC on the top-level window's surface, which child windows share. `limit` is relative to
// the chosen origin and is shifted before clipping: {0, 0, 10, 10} with origin (5, 30) becomes {5,
// 30, 15, 40}. A null limit means the whole visible area, whereas an empty list clips everything
// away. The DC is not entered in Dcs(); that is left to the caller.
HDC MakeDC(Window* w, bool clientArea, const Rects* limit) {
    Window* top = TopLevelOf(w);
    if (!top->surface) EnsureSurface(top);
    Rects vis = VisibleRects(w, clientArea);
    POINT origin = clientArea ? SurfaceClientOrigin(w) : SurfaceWindowOrigin(w);
    if (limit) {
        Rects l = *limit;
        RectsOffset(l, origin.x, origin.y);
        vis = RectsAnd(vis, l);
    }
    return GdiCreateSurfaceDC(top->surface.get(), origin, vis, w->handle);
}

}  // namespace

// The three causes are independent: a window can need WM_PAINT with an empty update region, for a
// stale frame or an RDW_INTERNALPAINT request.
bool NeedsPaint(const Window* w) { return !w->update.empty() || w->ncPaint || w->internalPaint; }

// Applies RDW_* flags to one window and then, where they take part, to its children. `rects` is in
// client coordinates; null means the whole client area, an empty list means no area at all. The
// steps run in a fixed order, so when opposing flags are combined the validating or NO variant has
// the last word. It takes no lock, so the caller has to hold TreeLock.
void InvalidateWindow(Window* w, const Rects* rects, UINT flags) {
    // Hidden windows collect no update area. The desktop is refused too, which is why Invalidate
    // turns a null handle into a loop over the top-level windows.
    if (!w || w == Desktop() || !VisibleChain(w)) return;
    RECT box = ClientBox(w);
    if (flags & RDW_INVALIDATE) {
        if (rects) {
            for (const RECT& r : *rects) RectsAdd(w->update, RectAnd(r, box));
        } else {
            RectsAdd(w->update, box);
        }
        if (flags & RDW_ERASE) w->erase = true;
        if ((flags & RDW_FRAME) && HasFrame(w)) w->ncPaint = true;
    }
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    if (flags & RDW_VALIDATE) {
        if (rects) {
            for (const RECT& r : *rects) RectsSubtract(w->update, r);
        } else {
            w->update.clear();
        }
        // A pending erase belongs to the update region, so it lapses once nothing is left to
        // paint. After a partial validation it stays.
        if (w->update.empty()) w->erase = false;
        // Validating the client area says nothing about the frame, so ncPaint survives unless
        // RDW_NOFRAME is given.
        if (flags & RDW_NOFRAME) w->ncPaint = false;
    }
    if (flags & RDW_NOERASE) w->erase = false;
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    if (ChildrenTakePart(w, flags)) {
        for (Window* c : w->children) {
            if (!(c->style & WS_VISIBLE)) continue;
            // A child's rect is in its parent's client coordinates and its client rect is relative
            // to its own corner, so both offsets are removed. With rect.left 10 and client.left 2,
            // dx is -12 and parent x 20 becomes child x 8.
            int dx = -(c->rect.left + c->client.left), dy = -(c->rect.top + c->client.top);
            // RDW_NOCHILDREN can get here only together with RDW_ALLCHILDREN, which outranks it,
            // so it is dropped for the levels below.
            UINT cf = flags & ~RDW_NOCHILDREN;
            // The child's frame is part of what is invalidated in its parent.
            if (flags & RDW_INVALIDATE) cf |= RDW_FRAME;
            // A window that does not clip its children paints over their
            // whole subtrees, so the area reaches the children's own
            // children even where a child clips them from its own painting.
            if ((flags & RDW_INVALIDATE) && !(w->style & WS_CLIPCHILDREN)) cf |= RDW_ALLCHILDREN;
            // Each rectangle is cut to the parent's client area and to the child, and a child that
            // none of them touches is skipped entirely. One that touches just the child's border
            // still matters: it adds no client area but lets the child's frame be marked through
            // RDW_FRAME.
            if (rects) {
                Rects cr;
                for (const RECT& r : *rects) {
                    RECT i = RectAnd(RectAnd(r, box), c->rect);
                    if (!RectEmpty(i)) cr.push_back(RectOffset(i, dx, dy));
                }
                if (!cr.empty()) InvalidateWindow(c, &cr, cf);
            } else {
                InvalidateWindow(c, nullptr, cf);
            }
        }
    }
    // Each window wakes its own queue, since a child reached by the recursion may belong to
    // another thread than its parent.
    WakeQueue(w->queue);
}

// A null filter searches all top-level windows, a handle limits the search to that window and its
// descendants, and the value -1 matches no window, so the result is null.
HWND FindWindowToPaint(DWORD tid, HWND filter) {
    Lock l(TreeLock());
    Window* found = nullptr;
    if (filter && filter != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        Window* f = W(filter);
        // PaintWalk checks visibility from its starting window downwards, so hidden ancestors of
        // the filter window have to be ruled out here.
        if (f && VisibleChain(f)) PaintWalk(f, tid, &found);
    } else if (!filter) {
        for (Window* t : Desktop()->children) {
            PaintWalk(t, tid, &found);
            if (found) break;
        }
    }
    return found ? found->handle : nullptr;
}

// Drops pending painting for the whole subtree, frames and internal paints included, without
// sending any message.
void ForgetUpdate(Window* w) {
    w->update.clear();
    w->erase = w->ncPaint = w->internalPaint = false;
    for (Window* c : w->children) ForgetUpdate(c);
}

// Deletes each registered DC of this window, its own DC included, but not those of its children.
// Clearing ownDC matters: BeginPaint and GetDC reuse that handle whenever it is set. Takes no lock
// itself.
void ReleaseWindowDCs(Window* w) {
    for (auto it = Dcs().begin(); it != Dcs().end();) {
        if (it->second.hwnd == w->handle) {
            GdiDeleteSurfaceDC(it->first);
            it = Dcs().erase(it);
        } else {
            ++it;
        }
    }
    w->ownDC = nullptr;
}

// Works in two phases. Frame, edges and caption bar are filled straight into the surface under
// TreeLock; scroll bars, caption text and menu bar follow through calls made after the lock is
// released. What the second phase needs is therefore copied into locals first.
void DrawNonClient(HWND hwnd) {
    std::string title;
    RECT captionRect{};
    bool caption = false, active = false;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w || !VisibleChain(w)) return;
        Window* top = TopLevelOf(w);
        if (!top->surface) return;
        Surface* s = top->surface.get();
        Rects vis = VisibleRects(w, false);
        POINT o = SurfaceWindowOrigin(w);
        int ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
        RECT wr{o.x, o.y, o.x + ww, o.y + wh};
        RECT cr = RectOffset(w->client, o.x, o.y);
        // Everything outside the client area, then the edges and the caption over it.
        Rects frame{wr};
        RectsSubtract(frame, cr);
        // This list clips each fill below. As the client area is already cut out, no rectangle
        // drawn here can spill into it, however roughly it is computed.
        Rects frameVis = RectsAnd(frame, vis);
        if (frameVis.empty()) return;
        active = w->queue && w->queue->active == TopLevelOf(w)->handle;
        FillSurface(s, frameVis, wr, Argb(GetSysColor(COLOR_BTNFACE)));
        // The client and static edges are masked out, so the insets describe the outer border
        // alone and the caption can be placed directly inside it.
        RECT in = NonClientInsets(w->style, w->exStyle & ~WS_EX_CLIENTEDGE & ~WS_EX_STATICEDGE, false);
        if (w->style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) {
            std::uint32_t dark = Argb(GetSysColor(COLOR_WINDOWFRAME));
            FillSurface(s, frameVis, RECT{wr.left, wr.top, wr.right, wr.top + 1}, dark);
            FillSurface(s, frameVis, RECT{wr.left, wr.bottom - 1, wr.right, wr.bottom}, dark);
            FillSurface(s, frameVis, RECT{wr.left, wr.top, wr.left + 1, wr.bottom}, dark);
            FillSurface(s, frameVis, RECT{wr.right - 1, wr.top, wr.right, wr.bottom}, dark);
        }
        if (w->exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) {
            // The edge takes 2 or 1 pixels of room, and WS_EX_CLIENTEDGE wins if both styles are
            // set. Only its outermost pixel line is drawn, so with 2 the inner line keeps the face
            // colour. Shadow on top and left with highlight on bottom and right gives the sunken
            // look.
            int e = (w->exStyle & WS_EX_CLIENTEDGE) ? 2 : 1;
            // The edge goes round the client area and its scroll bars.
            RECT er = cr;
            for (int bar : {SB_HORZ, SB_VERT}) {
                RECT sb;
                if (!WindowScrollBarRect(w, bar, &sb)) continue;
                RECT at = RectOffset(sb, o.x, o.y);
                UnionRect(&er, &er, &at);
            }
            InflateRect(&er, e, e);
            std::uint32_t sh = Argb(GetSysColor(COLOR_BTNSHADOW)), hi = Argb(GetSysColor(COLOR_BTNHIGHLIGHT));
            FillSurface(s, frameVis, RECT{er.left, er.top, er.right, er.top + 1}, sh);
            FillSurface(s, frameVis, RECT{er.left, er.top, er.left + 1, er.bottom}, sh);
            FillSurface(s, frameVis, RECT{er.left, er.bottom - 1, er.right, er.bottom}, hi);
            FillSurface(s, frameVis, RECT{er.right - 1, er.top, er.right, er.bottom}, hi);
        }
        // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be compared; a plain
        // non-zero test would give every bordered window a caption.
        if ((w->style & WS_CAPTION) == WS_CAPTION) {
            int ch = (w->exStyle & WS_EX_TOOLWINDOW) ? 16 : 19;
            // The left inset also serves as the top border's thickness. With an inset of 3 and
            // height 19, the bar runs from wr.top + 3 to wr.top + 21, which is 18 rows.
            RECT c{wr.left + in.left, wr.top + in.left, wr.right - in.right, wr.top + in.left + ch - 1};
            FillSurface(s, frameVis, c, Argb(GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION)));
            caption = true;
            // Converted back from surface to window coordinates, because the text is drawn later
            // through GetWindowDC, whose origin is the window's corner.
            captionRect = RectOffset(c, -o.x, -o.y);
            title = w->text;
        }
        MarkDirty(w);
    }
    DrawWindowScrollBars(hwnd);
    if (caption && !title.empty()) {
        HDC dc = GetWindowDC(hwnd);
        if (dc) {
            RECT tr = captionRect;
            tr.left += 4;
            int oldMode = SetBkMode(dc, TRANSPARENT);
            COLORREF oldColor = SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            DrawText(dc, title.c_str(), static_cast<int>(title.size()), &tr,
                     DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
            SetTextColor(dc, oldColor);
            SetBkMode(dc, oldMode);
            ReleaseDC(hwnd, dc);
        }
    }
    MenuBarPaint(hwnd);
}

}  // namespace winsys

using namespace winsys;

namespace {

// Returns false only for a bad handle; a hidden window counts as success although nothing gets
// marked. With a null handle `rects` is not used and every top-level window is covered in full.
bool Invalidate(HWND hwnd, const Rects* rects, UINT flags) {
    Lock l(TreeLock());
    if (!hwnd) {
        // The whole screen: every top-level window repaints.
        for (Window* t : Desktop()->children) InvalidateWindow(t, nullptr, flags | RDW_FRAME | RDW_ALLCHILDREN);
        return true;
    }
    Window* w = W(hwnd);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    InvalidateWindow(w, rects, flags);
    return true;
}

bool RegionRects(HRGN rgn, Rects* out) { return GdiGetRegionRects(rgn, out); }

// Whether anything of the tree was painted.
bool UpdateTree(HWND hwnd, bool children, bool eraseOnly) {
    // Child handles, not pointers, are gathered under the lock, since the messages below run
    // without it and their handlers may destroy windows. Each recursive call looks its handle up
    // again and returns false if the window has gone.
    bool paint = false;
    std::vector<HWND> kids;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w || !VisibleChain(w)) return false;
        paint = NeedsPaint(w);
        if (children)
            for (Window* c : w->children) kids.push_back(c->handle);
    }
    if (paint) {
        if (eraseOnly) {
            bool nc = false, erase = false;
            Rects upd;
            {
                Lock l(TreeLock());
                Window* w = W(hwnd);
                if (!w) return true;
                // The flags are taken and cleared before any message goes out, so a request made
                // by a handler is kept for later. The update region is only copied, which leaves
                // the WM_PAINT itself still due.
                nc = w->ncPaint;
                w->ncPaint = false;
                erase = w->erase;
                w->erase = false;
                upd = w->update;
            }
            if (nc) SendMessage(hwnd, WM_NCPAINT, 1, 0);
            if (erase) {
                HDC dc;
                {
                    Lock l(TreeLock());
                    // The WM_NCPAINT handler may have destroyed the window, so the earlier pointer
                    // cannot be reused.
                    Window* w = W(hwnd);
                    if (!w) return true;
                    // This DC is not registered in Dcs(), so neither ReleaseDC nor
                    // ReleaseWindowDCs will delete it; it is deleted right after the message, even
                    // if the window went away meanwhile.
                    dc = MakeDC(w, true, &upd);
                }
                SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
                GdiDeleteSurfaceDC(dc);
            }
        } else {
            // Sent directly instead of waiting for the message loop. The update region is not
            // cleared here; BeginPaint does that in the handler.
            SendMessage(hwnd, WM_PAINT, 0, 0);
        }
    }
    // The call stands on the left of the || on purpose: the other way round, one painted window
    // would short-circuit the updates of all the children after it.
    for (HWND k : kids) paint = UpdateTree(k, true, eraseOnly) || paint;
    return paint;
}

}  // namespace

// Null stands for the whole client area and is passed on as null, not as an empty list, which
// would invalidate nothing.
BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
    Rects rs;
    if (rect) rs.push_back(*rect);
    return Invalidate(hwnd, rect ? &rs : nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0)) ? TRUE : FALSE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    Rects rs;
    // An existing but empty region is not the same as a null one: it yields an empty list and
    // marks no area.
    if (rgn && !RegionRects(rgn, &rs)) return FALSE;
    return Invalidate(hwnd, rgn ? &rs : nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0)) ? TRUE : FALSE;
}

// RDW_NOCHILDREN keeps validation to this window, so children keep their own update regions. A
// pending frame repaint also stays.
BOOL ValidateRect(HWND hwnd, LPCRECT rect) {
    Rects rs;
    if (rect) rs.push_back(*rect);
    return Invalidate(hwnd, rect ? &rs : nullptr, RDW_VALIDATE | RDW_NOCHILDREN) ? TRUE : FALSE;
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
    Rects rs;
    if (rgn && !RegionRects(rgn, &rs)) return FALSE;
    return Invalidate(hwnd, rgn ? &rs : nullptr, RDW_VALIDATE | RDW_NOCHILDREN) ? TRUE : FALSE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    bool doErase = false;
    RECT b;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        b = RectsBounds(w->update);
        // The decision is made under the lock, but the erase messages are sent after it is
        // released. The bounds are taken beforehand and remain due for painting, as an erase-only
        // pass leaves the update region in place.
        doErase = erase && w->erase && !w->update.empty();
    }
    if (rect) *rect = b;
    if (doErase) UpdateTree(hwnd, false, true);
    return RectEmpty(b) ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    Rects upd;
    bool doErase;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w || !rgn) {
            SetError(w ? 87 : ERROR_INVALID_WINDOW_HANDLE);
            return ERROR;
        }
        upd = w->update;
        doErase = erase && w->erase && !upd.empty();
    }
    if (!GdiSetRegionRects(rgn, upd)) return ERROR;
    if (doErase) UpdateTree(hwnd, false, true);
    // The region type follows from the number of rectangles: none is NULLREGION, one SIMPLEREGION,
    // more COMPLEXREGION.
    return upd.empty() ? NULLREGION : (upd.size() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

// Paints this window alone, not its children, and returns TRUE for a valid handle even if there
// was nothing to paint.
BOOL UpdateWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A top-level window is shown again even when nothing of it was
    // invalid: what covered it (a dialog just closed) may still be on the
    // screen.
    if (UpdateTree(hwnd, false, false) || GetAncestor(hwnd, GA_PARENT) == GetDesktopWindow()) BackendPresentPainted();
    return TRUE;
}

// Runs in two stages: first the flags are recorded through Invalidate, then, if asked, the
// messages are sent at once. A region takes precedence over a rectangle, and a null window means
// the desktop.
BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN rgn, UINT flags) {
    Rects rs;
    const Rects* which = nullptr;
    if (rgn) {
        if (!RegionRects(rgn, &rs)) return FALSE;
        which = &rs;
    } else if (rect) {
        rs.push_back(*rect);
        which = &rs;
    }
    if (!hwnd) hwnd = GetDesktopWindow();
    bool desktop = hwnd == GetDesktopWindow();
    if (flags & (RDW_INVALIDATE | RDW_VALIDATE | RDW_INTERNALPAINT | RDW_NOINTERNALPAINT | RDW_ERASE | RDW_NOERASE)) {
        if (!Invalidate(desktop ? nullptr : hwnd, which, flags)) return FALSE;
    }
    // RDW_UPDATENOW beats RDW_ERASENOW: the erase-only pass is used only when the former is
    // missing.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        bool kids = !(flags & RDW_NOCHILDREN);
        if (desktop) {
            std::vector<HWND> tops;
            {
                Lock l(TreeLock());
                // For the desktop, only top-level windows of the calling thread are painted at
                // once; those of other threads stay marked for their own message loops.
                for (Window* t : Desktop()->children)
                    if (t->tid == CurrentThreadId()) tops.push_back(t->handle);
            }
            bool painted = false;
            for (HWND t : tops) painted = UpdateTree(t, true, !(flags & RDW_UPDATENOW)) || painted;
            if (painted) BackendPresentPainted();
        } else if (UpdateTree(hwnd, kids, !(flags & RDW_UPDATENOW))) {
            BackendPresentPainted();
        }
    }
    return TRUE;
}

// Sends WM_NCPAINT first, then takes over the update region, creates or refreshes the DC clipped
// to it, and finally sends WM_ERASEBKGND with that DC. Both messages go out with the lock
// released, so the window is looked up again after the first.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    if (!ps) return nullptr;
    std::memset(ps, 0, sizeof *ps);
    bool nc;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        nc = w->ncPaint;
        w->ncPaint = false;
    }
    if (nc) SendMessage(hwnd, WM_NCPAINT, 1, 0);
    HDC dc;
    bool erase;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) return nullptr;
        // Read after WM_NCPAINT, so anything that handler invalidated is painted now too. The clip
        // to the client box drops parts that lie outside after the window has shrunk.
        Rects upd = w->update;
        RectsClip(upd, ClientBox(w));
        // Cleared before the application draws, so an invalidation made while painting leads to
        // another WM_PAINT instead of being wiped out.
        w->update.clear();
        w->internalPaint = false;
        erase = w->erase;
        w->erase = false;
        ps->rcPaint = RectsBounds(upd);
        Window* top = TopLevelOf(w);
        if (!top->surface) EnsureSurface(top);
        if ((w->cls->style & (CS_OWNDC | CS_CLASSDC)) && top->surface) {
            if (!w->ownDC) {
                w->ownDC = MakeDC(w, true, &upd);
                Dcs()[w->ownDC] = DcInfo{hwnd, true};
            } else {
                // A window's own DC is kept between paints, so just its surface, origin and
                // clipping are renewed. Settings made on it earlier, such as colours, stay
                // selected.
                Rects vis = VisibleRects(w, true);
                POINT o = SurfaceClientOrigin(w);
                Rects lim = upd;
                RectsOffset(lim, o.x, o.y);
                GdiUpdateSurfaceDC(w->ownDC, top->surface.get(), o, RectsAnd(vis, lim));
            }
            dc = w->ownDC;
        } else {
            dc = MakeDC(w, true, &upd);
            Dcs()[dc] = DcInfo{hwnd, false};
        }
        MarkDirty(w);
    }
    ps->hdc = dc;
    ps->fErase = FALSE;
    // A zero result from WM_ERASEBKGND means the background was not erased, and fErase then tells
    // the application to do it. Without a pending erase no message is sent and fErase stays FALSE.
    if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc) return FALSE;
    Lock l(TreeLock());
    // The DC's entry, not `hwnd`, decides what happens. If the window was destroyed during
    // painting and ReleaseWindowDCs removed the entry, this returns FALSE and the DC is not
    // deleted twice.
    auto it = Dcs().find(ps->hdc);
    if (it == Dcs().end()) return FALSE;
    Window* w = W(hwnd);
    if (it->second.own) {
        // The window's own DC keeps its settings; only the paint clipping goes.
        if (w) {
            Window* top = TopLevelOf(w);
            if (top->surface)
                GdiUpdateSurfaceDC(ps->hdc, top->surface.get(), SurfaceClientOrigin(w), VisibleRects(w, true));
        }
    } else {
        GdiDeleteSurfaceDC(ps->hdc);
        Dcs().erase(it);
    }
    if (w) MarkDirty(w);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    Lock l(TreeLock());
    if (!hwnd) {
        Surface* s = WinScreenSurface();
        HDC dc = GdiCreateSurfaceDC(s, POINT{0, 0}, Rects{RECT{0, 0, s->width, s->height}}, nullptr);
        if (dc) Dcs()[dc] = DcInfo{nullptr, false};
        return dc;
    }
    Window* w = W(hwnd);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Calls itself while holding TreeLock, which works because the mutex is recursive.
    if (w == Desktop()) return GetDC(nullptr);
    Window* top = TopLevelOf(w);
    if (!top->surface) EnsureSurface(top);
    // Marked at hand-out because a window's own DC may be drawn on without any later notice:
    // ReleaseDC returns early for it, before its own MarkDirty.
    MarkDirty(w);
    if ((w->cls->style & (CS_OWNDC | CS_CLASSDC)) && top->surface) {
        if (!w->ownDC) {
            w->ownDC = MakeDC(w, true, nullptr);
            Dcs()[w->ownDC] = DcInfo{hwnd, true};
        } else {
            // The window may have moved or been covered since the last call, so origin and visible
            // area are recomputed each time.
            GdiUpdateSurfaceDC(w->ownDC, top->surface.get(), SurfaceClientOrigin(w), VisibleRects(w, true));
        }
        return w->ownDC;
    }
    HDC dc = MakeDC(w, true, nullptr);
    if (dc) Dcs()[dc] = DcInfo{hwnd, false};
    return dc;
}

// Covers the whole window including its frame, with the origin at the window's corner. Even a
// CS_OWNDC window gets a fresh DC here, registered with own == false, so each call needs a
// matching ReleaseDC.
HDC GetWindowDC(HWND hwnd) {
    Lock l(TreeLock());
    Window* w = hwnd ? W(hwnd) : Desktop();
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (w == Desktop()) return GetDC(nullptr);
    Window* top = TopLevelOf(w);
    if (!top->surface) EnsureSurface(top);
    MarkDirty(w);
    HDC dc = MakeDC(w, false, nullptr);
    if (dc) Dcs()[dc] = DcInfo{hwnd, false};
    return dc;
}

// The window argument is ignored, as the DC's entry knows its owner. An unknown or already
// released DC gives 0.
int ReleaseDC(HWND, HDC dc) {
    Lock l(TreeLock());
    auto it = Dcs().find(dc);
    if (it == Dcs().end()) return 0;
    if (it->second.own) return 1;  // a window's own DC lives as long as the window
    if (Window* w = W(it->second.hwnd)) MarkDirty(w);
    GdiDeleteSurfaceDC(dc);
    Dcs().erase(it);
    return 1;
}

// Moves the pixels that can be copied, works out what must be repainted, shifts the pending update
// region, and then moves the children and invalidates. `invalid` holds just the area exposed by
// this scroll, in client coordinates.
int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect, HRGN updateRgn, LPRECT updateRect,
                   UINT flags) {
    Rects invalid;
    std::vector<HWND> moveKids;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return ERROR;
        }
        RECT box = ClientBox(w);
        RECT S = scrollRect ? RectAnd(*scrollRect, box) : box;
        RECT C = clipRect ? RectAnd(*clipRect, box) : box;
        Window* top = TopLevelOf(w);
        Rects copied;
        if (VisibleChain(w) && top->surface && !RectEmpty(S) && !RectEmpty(C)) {
            POINT o = SurfaceClientOrigin(w);
            Rects vis = VisibleRects(w, true);
            RectsOffset(vis, -o.x, -o.y);  // client coordinates
            Rects src{S};
            src = RectsAnd(src, vis);
            // Pixels whose source is not on the surface must be painted afresh.
            for (const RECT& r : src) {
                // The source must be visible before the move and the target visible and inside the
                // clip after it. Whatever fails either test is left out of `copied` and ends up in
                // the area to repaint.
                RECT d = RectAnd(RectOffset(r, dx, dy), C);
                Rects dl{d};
                dl = RectsAnd(dl, vis);
                for (const RECT& x : dl) RectsAdd(copied, x);
            }
            Surface* s = top->surface.get();
            std::vector<std::uint32_t> tmp;
            for (const RECT& d : copied) {
                int wpx = d.right - d.left;
                tmp.resize(static_cast<size_t>(wpx) * static_cast<size_t>(d.bottom - d.top));
                for (int y = d.top; y < d.bottom; ++y)
                    std::memcpy(&tmp[static_cast<size_t>(y - d.top) * static_cast<size_t>(wpx)],
                                s->Row(y - dy + o.y) + (d.left - dx + o.x), static_cast<size_t>(wpx) * 4);
                for (int y = d.top; y < d.bottom; ++y)
                    std::memcpy(s->Row(y + o.y) + (d.left + o.x),
                                &tmp[static_cast<size_t>(y - d.top) * static_cast<size_t>(wpx)],
                                static_cast<size_t>(wpx) * 4);
            }
            MarkDirty(w);
        }
        // Old and new positions together, less what was copied, must be repainted. In a fully
        // visible 100x100 client with dy = -10, {0, 0, 100, 90} is copied and {0, 90, 100, 100}
        // remains. If nothing could be copied, the whole clipped area remains.
        Rects area{S};
        RectsAdd(area, RectOffset(S, dx, dy));
        RectsClip(area, C);
        for (const RECT& c : copied) RectsSubtract(area, c);
        invalid = area;
        // What was waiting to be painted moves with the pixels.
        Rects moved, kept;
        for (const RECT& u : w->update) {
            Rects in{u};
            RectsClip(in, S);
            Rects out{u};
            RectsSubtract(out, S);
            for (const RECT& r : in) {
                // With dy = -10, a pending {0, 50, 100, 60} becomes {0, 40, 100, 50}.
                RECT m = RectAnd(RectOffset(r, dx, dy), C);
                if (!RectEmpty(m)) moved.push_back(m);
            }
            kept.insert(kept.end(), out.begin(), out.end());
        }
        // Rebuilt through RectsAdd rather than by joining the lists, because shifted parts can
        // overlap those that stayed.
        if (!w->update.empty()) {
            w->update.clear();
            for (const RECT& r : kept) RectsAdd(w->update, r);
            for (const RECT& r : moved) RectsAdd(w->update, r);
        }
        if ((flags & SW_SCROLLCHILDREN) || !scrollRect)
            for (Window* c : w->children)
                if (!scrollRect || !RectEmpty(RectAnd(c->rect, S))) moveKids.push_back(c->handle);
    }
    if (flags & SW_SCROLLCHILDREN) {
        for (HWND k : moveKids) {
            RECT r;
            {
                Lock l(TreeLock());
                Window* c = W(k);
                if (!c) continue;
                r = c->rect;
            }
            // Called without the lock, from handles looked up afresh. SWP_NOREDRAW avoids a second
            // repaint, since the children's pixels were part of the surface area already scrolled.
            SetWindowPos(k, nullptr, r.left + dx, r.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
    }
    if (flags & SW_INVALIDATE) {
        Lock l(TreeLock());
        if (Window* w = W(hwnd))
            InvalidateWindow(w, &invalid,
                             RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) |
                                 ((flags & SW_SCROLLCHILDREN) ? RDW_ALLCHILDREN : 0));
    }
    // The caller's region and rectangle are filled whether or not SW_INVALIDATE was given, so a
    // caller can do its own invalidation.
    if (updateRgn) GdiSetRegionRects(updateRgn, invalid);
    if (updateRect) *updateRect = RectsBounds(invalid);
    return invalid.empty() ? NULLREGION : (invalid.size() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect) {
    // Without a scroll rectangle the whole client area moves and the children go with it; with
    // one, the children stay where they are.
    UINT flags = SW_INVALIDATE | SW_ERASE | (scrollRect ? 0u : SW_SCROLLCHILDREN);
    return ScrollWindowEx(hwnd, dx, dy, scrollRect, clipRect, nullptr, nullptr, flags) != ERROR;
}

BOOL LockWindowUpdate(HWND hwnd) {
    // Drawing is never deferred here; a lock only asks for a full repaint when released.
    if (!hwnd) return TRUE;
    return IsWindow(hwnd);
}
