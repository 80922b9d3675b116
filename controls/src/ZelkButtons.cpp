// Toggle buttons, the LED and the image list.
#include "controls/ZelkButtons.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "sys/crtrand.h"

namespace {

// Selects a bitmap into a memory DC compatible with `dc` for the life of the object.
class BitmapDC {
public:
    // Dereferences the bitmap without a check, so callers test it with Usable first. The size is
    // read from the bitmap itself, which gives callers the extent to blit.
    BitmapDC(CDC* dc, CBitmap* bitmap) {
        mem.CreateCompatibleDC(dc);
        old_ = mem.SelectObject(bitmap);
        BITMAP info{};
        bitmap->GetBitmap(&info);
        width = info.bmWidth;
        height = info.bmHeight;
    }
    // Runs before mem is destroyed, so the caller's bitmap is out of the DC by then and can be
    // selected elsewhere or deleted.
    ~BitmapDC() { mem.SelectObject(old_); }
    BitmapDC(const BitmapDC&) = delete;
    BitmapDC& operator=(const BitmapDC&) = delete;

    CDC mem;
    int width = 0, height = 0;

private:
    CBitmap* old_;
};

// A CBitmap object can exist without a GDI bitmap inside it, so both the pointer and the handle
// are tested.
bool Usable(const CBitmap* bitmap) { return bitmap && bitmap->m_hObject; }

}  // namespace

// ---------------------------------------------------------------- ZelkButton

ZelkButton::ZelkButton() = default;
ZelkButton::~ZelkButton() = default;

// Without CS_DBLCLKS Windows sends no double-click messages, and the DblClk handlers would not
// run.
BOOL ZelkButton::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS), "", style, rect, parent, id);
}

// Under capture the point may lie outside the client area or be negative. PtInRect leaves out the
// right and bottom edges: a button 100 wide covers x from 0 to 99.
bool ZelkButton::Inside(CPoint point) const {
    CRect client;
    GetClientRect(&client);
    return client.PtInRect(point);
}

// SendMessage returns only after the parent has handled the message, so the NMHDR can live on the
// stack. A handler must not keep its address.
void ZelkButton::Notify(UINT code) {
    CWnd* parent = GetParent();
    if (!parent) return;
    NMHDR nm{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), code};
    parent->SendMessage(WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void ZelkButton::OnLButtonDown(UINT, CPoint point) {
    if (!IsWindowEnabled()) return;
    m_stateFlags |= kLeftDown;
    SetCapture();
    SetFocus();
    // The state flips on the press, not on the release: 0 becomes 1, and any other value, 2
    // included, becomes 0.
    if (Inside(point)) m_check = m_check ? 0 : 1;
    Invalidate();
}

void ZelkButton::OnMouseMove(UINT, CPoint point) {
    if (!IsWindowEnabled()) return;
    // Held on every move, so that leaving the button is seen.
    SetCapture();
    const bool inside = Inside(point);
    const bool entering = inside && !Hovered();
    const bool leaving = !inside && Hovered();
    // Only crossing the edge changes anything; moves that stay on one side neither flip the state
    // nor repaint.
    if (!entering && !leaving) return;
    ModifyFlags(m_stateFlags, kHovered, entering ? kHovered : 0);
    if (m_stateFlags & kLeftDown) {
        // Dragged out of the pressed button and back: the press flips the state there and back.
        m_check = m_check ? 0 : 1;
    } else if (leaving) {
        ::ReleaseCapture();
    }
    Invalidate();
}

// The state was settled by the press and the drag, so the release only notifies. Pressed at 0 the
// button goes to 1, dragging out takes it back to 0, and letting go there leaves 0 and sends no
// kLeftClick.
void ZelkButton::OnLButtonUp(UINT, CPoint point) {
    if (!IsWindowEnabled()) return;
    if (m_stateFlags & kLeftDown) ::ReleaseCapture();
    if (Inside(point)) Notify(kLeftClick);
    m_stateFlags &= ~kLeftDown;
    Invalidate();
}

void ZelkButton::OnMButtonDown(UINT, CPoint) {
    if (!IsWindowEnabled()) return;
    m_stateFlags |= kMiddleDown;
    SetCapture();
    SetFocus();
    Invalidate();
}

void ZelkButton::OnRButtonDown(UINT, CPoint) {
    if (!IsWindowEnabled()) return;
    m_stateFlags |= kRightDown;
    SetCapture();
    SetFocus();
}

// Shared by the middle and right buttons, which notify the parent but leave m_check alone.
void ZelkButton::OtherButtonUp(DWORD bit, UINT code, CPoint point) {
    if (!IsWindowEnabled()) return;
    if (Inside(point)) Notify(code);
    m_stateFlags &= ~bit;
    Invalidate();
}

void ZelkButton::OnMButtonUp(UINT, CPoint point) { OtherButtonUp(kMiddleDown, kMiddleClick, point); }
void ZelkButton::OnRButtonUp(UINT, CPoint point) { OtherButtonUp(kRightDown, kRightClick, point); }
// The second press of a quick pair arrives here rather than in OnLButtonDown, so it does not flip
// m_check.
void ZelkButton::OnLButtonDblClk(UINT, CPoint) { Notify(kLeftDoubleClick); }
void ZelkButton::OnMButtonDblClk(UINT, CPoint) { Notify(kMiddleDoubleClick); }
void ZelkButton::OnRButtonDblClk(UINT, CPoint) { Notify(kRightDoubleClick); }

void ZelkButton::OnKillFocus(CWnd* newWnd) {
    CWnd::OnKillFocus(newWnd);
    // ZelkCheckButton and ZelkLed paint differently with the focus, so losing it calls for a
    // repaint.
    Invalidate();
}

// ---------------------------------------------------------------- ZelkBitmapButton

ZelkBitmapButton::ZelkBitmapButton() = default;
ZelkBitmapButton::~ZelkBitmapButton() = default;

// Only the pointers are kept and the destructor deletes none of them: the bitmaps must outlive
// their use here. Nothing is repainted until the next invalidation.
void ZelkBitmapButton::SetBitmaps(CBitmap* off, CBitmap* offHovered, CBitmap* on, CBitmap* onHovered,
                                  CBitmap* disabled) {
    m_off = off;
    m_offHovered = offHovered;
    m_on = on;
    m_onHovered = onHovered;
    m_disabled = disabled;
}

// OnPaint puts the bitmap straight on the window, and erasing first would flicker. Pixels the
// bitmap leaves out keep what was there.
BOOL ZelkBitmapButton::OnEraseBkgnd(CDC*) { return TRUE; }

void ZelkBitmapButton::DrawBitmap(CDC* dc, CDC* source, int width, int height) const {
    if (m_transparent == kNoTransparentColor) {
        dc->BitBlt(0, 0, width, height, source, 0, 0, SRCCOPY);
    } else {
        ZelkCtlTransparentBlt(dc->m_hDC, 0, 0, width, height, source->m_hDC, 0, 0, m_transparent);
    }
}

void ZelkBitmapButton::OnPaint() {
    CPaintDC dc(this);
    CBitmap* bitmap;
    // Disabled wins over checked, and hovering only picks between the two bitmaps of a state.
    if (!IsWindowEnabled()) {
        bitmap = m_disabled;
    } else if (m_check) {
        bitmap = Hovered() ? m_onHovered : m_on;
    } else {
        bitmap = Hovered() ? m_offHovered : m_off;
    }
    // Returning is fine once CPaintDC exists: it has validated the window, so a missing bitmap
    // does not make WM_PAINT repeat.
    if (!Usable(bitmap)) return;
    BitmapDC source(&dc, bitmap);
    DrawBitmap(&dc, &source.mem, source.width, source.height);
}

// ---------------------------------------------------------------- ZelkCheckButton

ZelkCheckButton::ZelkCheckButton() = default;
ZelkCheckButton::~ZelkCheckButton() = default;

void ZelkCheckButton::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CFont* font = PaintingFont(this);
    CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
    // Brushes, not FillSolidRect: the label keeps the DC's own text colours.
    CBrush back(GetBackColor());
    dc.FillRect(&client, &back);
    // A box of 12 by 12 pixels, one pixel in from the corner; the label starts at 16, leaving a
    // gap of 3.
    CRect box(client.left + 1, client.top + 1, client.left + 13, client.top + 13);
    CBrush frame(GetTextColor());
    dc.FrameRect(&box, &frame);
    if (m_check == 1) {
        CPen tick(PS_SOLID, 2, RGB(0xFF, 0, 0));
        CPen* oldPen = dc.SelectObject(&tick);
        // With the client at (0, 0) the box spans 1 to 13 and the tick runs (2, 7), (6, 11), (12,
        // 2).
        const POINT points[3] = {{box.left + 1, (box.top + box.bottom) / 2},
                                 {(box.left + box.right) / 2 - 1, box.bottom - 2},
                                 {box.right - 1, box.top + 1}};
        dc.Polyline(points, 3);
        // The pen has to leave the DC before it goes out of scope, since GDI does not delete a
        // selected pen.
        dc.SelectObject(oldPen);
    } else if (m_check == 2) {
        CRect inside = box;
        // Shrinking by one pixel a side keeps the frame visible round the grey.
        inside.DeflateRect(1, 1);
        CBrush grey(RGB(0x7D, 0x7D, 0x7D));
        dc.FillRect(&inside, &grey);
    }
    CString text;
    GetWindowText(text);
    CRect label(client.left + 16, client.top, client.right, client.bottom);
    dc.DrawText(text, &label, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (::GetFocus() == m_hWnd) {
        CRect size(0, 0, 0, 0);
        // DT_CALCRECT only measures, so the focus rectangle can fit the text instead of the whole
        // label. Text 14 high in a client 20 high gives top 3 and bottom 17.
        dc.DrawText(text, &size, DT_SINGLELINE | DT_CALCRECT);
        int top = client.top + (client.Height() - size.Height()) / 2;
        CRect focus(label.left - 1, top, label.left + size.Width() + 1, top + size.Height());
        dc.DrawFocusRect(&focus);
    }
    if (oldFont) dc.SelectObject(oldFont);
}

// ---------------------------------------------------------------- ZelkLed

ZelkLed::ZelkLed() = default;

ZelkLed::~ZelkLed() {
    // A timer needs killing only while the window still exists.
    if (m_fadeTimer && m_hWnd) KillTimer(m_fadeTimer);
}

void ZelkLed::SetCheck(int check) {
    m_check = check;
    // A running fade is left alone: OnTimer reads m_check at each tick, so it turns round from the
    // current level. Without a window only the state is stored.
    if (m_fadeTimer || !m_hWnd) return;
    UINT period = static_cast<UINT>(m_fadeTime / m_fadeSteps);
    // Adding 1 keeps a random 0 from becoming the id, because 0 in m_fadeTimer means that no fade
    // is running.
    m_fadeTimer = CWnd::SetTimer(static_cast<UINT_PTR>(crt_rand()) + 1, period);
}

// The lower bound on the steps keeps them from being zero where SetCheck and OnTimer divide by
// them.
void ZelkLed::SetFadeTime(int milliseconds) { m_fadeTime = std::max(milliseconds, 1); }
void ZelkLed::SetFadeSteps(int steps) { m_fadeSteps = std::max(steps, 10); }

void ZelkLed::OnTimer(UINT_PTR id) {
    // Other timers go to the base class. The second test stops an id of 0 from matching when no
    // fade is running.
    if (id != m_fadeTimer || !m_fadeTimer) {
        CWnd::OnTimer(id);
        return;
    }
    // Ten steps give 25 a tick, so 0 reaches 250 after ten ticks and the eleventh is cut to 255.
    // Above 255 steps the division gives 0, and the minimum of 1 keeps the level moving.
    const int step = std::max(255 / m_fadeSteps, 1);
    bool done;
    if (m_check) {
        m_level = std::min(m_level + step, 255);
        done = m_level >= 255;
    } else {
        m_level = std::max(m_level - step, 0);
        done = m_level <= 0;
    }
    if (done) {
        KillTimer(m_fadeTimer);
        // Cleared so that the next SetCheck can start a new fade.
        m_fadeTimer = 0;
    }
    Invalidate();
}

void ZelkLed::OnPaint() {
    CPaintDC dc(this);
    CBitmap *off, *on;
    if (!IsWindowEnabled()) {
        off = on = m_disabled;
    } else if (::GetFocus() == m_hWnd || Hovered()) {
        off = m_offHovered;
        on = m_onHovered;
    } else {
        off = m_off;
        on = m_on;
    }
    if (!Usable(off) || !Usable(on)) return;
    // A finished fade needs one bitmap only, which avoids the pixel-by-pixel blend.
    if (m_level <= 0 || m_level >= 255) {
        BitmapDC source(&dc, m_level <= 0 ? off : on);
        DrawBitmap(&dc, &source.mem, source.width, source.height);
        return;
    }
    // In between: the on bitmap blended over a copy of the off bitmap.
    BitmapDC offSource(&dc, off);
    BitmapDC onSource(&dc, on);
    const int w = offSource.width, h = offSource.height;
    CDC scratch;
    scratch.CreateCompatibleDC(&dc);
    CBitmap mix;
    // Made compatible with dc, not scratch: a new memory DC holds a monochrome bitmap, and one
    // compatible with it would lose the colours.
    mix.CreateCompatibleBitmap(&dc, w, h);
    CBitmap* old = scratch.SelectObject(&mix);
    scratch.BitBlt(0, 0, w, h, &offSource.mem, 0, 0, SRCCOPY);
    // m_level is the weight of the on bitmap out of 255. At 51 an on value of 200 over an off
    // value of 100 gives (51 * 200 + 204 * 100) / 255 = 120.
    ZelkAlphaBlend(scratch.m_hDC, 0, 0, w, h, onSource.mem.m_hDC, 0, 0, m_level);
    DrawBitmap(&dc, &scratch, w, h);
    // mix is destroyed before scratch, so it must be deselected here first.
    scratch.SelectObject(old);
}

// ---------------------------------------------------------------- ZelkImageList

// Every list holding a bitmap holds the same slot for it, found through the
// registry by the bitmap's address; deleting the bitmap empties the slot for
// all of them, and takes the address out of the registry so that a new
// bitmap at the same address starts a slot of its own.
struct ZelkImageList::Slot {
    CBitmap* bitmap;
    explicit Slot(CBitmap* b) : bitmap(b) {}
};

namespace {

// Allocated once and never deleted, like the registry below, so lists used while static objects
// are being destroyed still find both.
std::mutex& RegistryLock() {
    static auto* m = new std::mutex;
    return *m;
}

// Weak references: an entry does not keep its slot alive, only the lists do.
std::map<CBitmap*, std::weak_ptr<ZelkImageList::Slot>>& Registry() {
    static auto* r = new std::map<CBitmap*, std::weak_ptr<ZelkImageList::Slot>>;
    return *r;
}

}  // namespace

ZelkImageList::SlotRef ZelkImageList::Share(CBitmap* bitmap) {
    if (!bitmap) return nullptr;
    std::lock_guard<std::mutex> l(RegistryLock());
    auto& registry = Registry();
    auto it = registry.find(bitmap);
    if (it != registry.end()) {
        // An expired entry falls through and is overwritten by a fresh slot.
        if (SlotRef live = it->second.lock()) return live;
    }
    auto slot = std::make_shared<Slot>(bitmap);
    registry[bitmap] = slot;
    // Forget bitmaps no list holds any more.
    for (auto dead = registry.begin(); dead != registry.end();) {
        dead = dead->second.expired() ? registry.erase(dead) : std::next(dead);
    }
    return slot;
}

// Null means either that no bitmap was given or that some list has deleted it since.
CBitmap* ZelkImageList::Get(const SlotRef& slot) { return slot ? slot->bitmap : nullptr; }

ZelkImageList::ZelkImageList() = default;
// A copy shares the slots, not just the addresses: after DeleteAllImages on one list the other
// keeps its count, but its images read null.
ZelkImageList::ZelkImageList(const ZelkImageList& other) = default;
ZelkImageList& ZelkImageList::operator=(const ZelkImageList& other) = default;
// Drops the references only; bitmaps are deleted by DeleteAllImages alone.
ZelkImageList::~ZelkImageList() = default;

// The three vectors run in parallel, so each gets an entry even when it has no mask or colour. The
// result is the new image's index.
int ZelkImageList::AddImage(CBitmap* image, CBitmap* mask) {
    m_images.push_back(Share(image));
    m_masks.push_back(Share(mask));
    m_colorMasks.push_back(0);
    return GetImageCount() - 1;
}

int ZelkImageList::AddImage(CBitmap* image, COLORREF colorMask) {
    m_images.push_back(Share(image));
    m_masks.push_back(nullptr);
    m_colorMasks.push_back(colorMask);
    return GetImageCount() - 1;
}

// Later images move down by one: after removing 1, the former 2 is 1. The bitmap itself is not
// deleted.
void ZelkImageList::RemoveImage(int index) {
    if (!Valid(index)) return;
    m_images.erase(m_images.begin() + index);
    m_masks.erase(m_masks.begin() + index);
    m_colorMasks.erase(m_colorMasks.begin() + index);
}

void ZelkImageList::GetImages(int index, CBitmap** image, CBitmap** mask) const {
    if (image) *image = Valid(index) ? Get(m_images[static_cast<size_t>(index)]) : nullptr;
    if (mask) *mask = Valid(index) ? Get(m_masks[static_cast<size_t>(index)]) : nullptr;
}

void ZelkImageList::SetImages(int index, CBitmap* image, CBitmap* mask, CBitmap** oldImage, CBitmap** oldMask) {
    // Read before the slots are replaced, as the list then drops its references without deleting
    // the bitmaps. A bad index yields nulls.
    GetImages(index, oldImage, oldMask);
    if (!Valid(index)) return;
    m_images[static_cast<size_t>(index)] = Share(image);
    m_masks[static_cast<size_t>(index)] = Share(mask);
}

void ZelkImageList::DeleteAllImages() {
    std::set<Slot*> seen;
    std::vector<SlotRef> slots = m_images;
    slots.insert(slots.end(), m_masks.begin(), m_masks.end());
    slots.push_back(m_globalMask);
    {
        // Held from the registry erase to the null, so that Share cannot hand out a slot whose
        // bitmap is being deleted.
        std::lock_guard<std::mutex> l(RegistryLock());
        for (const SlotRef& slot : slots) {
            if (!slot || !slot->bitmap || !seen.insert(slot.get()).second) continue;
            Registry().erase(slot->bitmap);
            delete slot->bitmap;
            slot->bitmap = nullptr;  // every other holder now reads null
        }
    }
    m_images.clear();
    m_masks.clear();
    m_colorMasks.clear();
    m_globalMask = nullptr;
}

void ZelkImageList::SetGlobalBimapMask(CBitmap* mask) { m_globalMask = Share(mask); }
CBitmap* ZelkImageList::GetGlobalBitmapMask() const { return Get(m_globalMask); }

// A bad index gives 0, which is also black and the value stored for images added with a mask
// bitmap.
COLORREF ZelkImageList::GetImageClrMask(int index) const {
    return Valid(index) ? m_colorMasks[static_cast<size_t>(index)] : 0;
}

void ZelkImageList::SetImageClrMask(int index, COLORREF color) {
    if (Valid(index)) m_colorMasks[static_cast<size_t>(index)] = color;
}

// Returns 0 on every path, so the result does not tell whether anything was drawn.
int ZelkImageList::Draw(CDC* dc, int index, POINT position, DWORD type) {
    if (!dc || !Valid(index) || type > kDrawGlobalKeyed) return 0;
    CBitmap* image = Get(m_images[static_cast<size_t>(index)]);
    if (!Usable(image)) return 0;
    BitmapDC source(dc, image);
    const int w = source.width, h = source.height;
    switch (type) {
    case kDrawCopy:
        dc->BitBlt(position.x, position.y, w, h, &source.mem, 0, 0, SRCCOPY);
        break;
    case kDrawMasked:
    case kDrawGlobalMasked: {
        CBitmap* mask = type == kDrawMasked ? Get(m_masks[static_cast<size_t>(index)]) : Get(m_globalMask);
        // A masked type without a usable mask draws nothing rather than falling back to a plain
        // copy.
        if (!Usable(mask)) break;
        BitmapDC maskSource(dc, mask);
        // Where the mask is 1 the destination is ORed with the image, where it
        // is 0 the image is copied: (D AND M) OR S. A monochrome mask's 0 and 1
        // become black and white through the DC's text and back colours.
        COLORREF text = dc->SetTextColor(RGB(0, 0, 0));
        COLORREF back = dc->SetBkColor(RGB(0xFF, 0xFF, 0xFF));
        dc->BitBlt(position.x, position.y, w, h, &maskSource.mem, 0, 0, SRCAND);
        // The image has to be black where the mask is white: D OR 0 leaves the destination as it
        // was.
        dc->BitBlt(position.x, position.y, w, h, &source.mem, 0, 0, SRCPAINT);
        // The DC belongs to the caller, so its colours are put back.
        dc->SetTextColor(text);
        dc->SetBkColor(back);
        break;
    }
    case kDrawKeyed:
    case kDrawGlobalKeyed: {
        COLORREF key = type == kDrawKeyed ? m_colorMasks[static_cast<size_t>(index)] : m_globalClrMask;
        ZelkCtlTransparentBlt(dc->m_hDC, position.x, position.y, w, h, source.mem.m_hDC, 0, 0, key);
        break;
    }
    default:
        break;
    }
    return 0;
}
