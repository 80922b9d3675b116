// The header control ("SysHeader32"): items in a display order, their
// painting (own, owner-drawn or custom-drawn), hit testing, divider tracking,
// button clicks and drag-and-drop reordering.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ControlKit.h"
#include "SystemClasses.h"
#include "win/commctrl.h"

namespace {

using winsys::ctl::NotifyParent;
using winsys::ctl::Style;

constexpr int kPad = 6;          // space between an item's edge and its content
constexpr int kDividerGrip = 4;  // pixels either side of a divider that grab it
constexpr int kTextMax = 260;    // buffer offered to HDN_GETDISPINFO

// text stays empty while textCallback is set, and image may hold I_IMAGECALLBACK; in both cases
// Resolve asks the parent when the item is drawn. The bitmap is a handle supplied from outside,
// which the header draws but never deletes.
struct Item {
    int width = 0;
    std::string text;
    bool textCallback = false;
    HBITMAP bitmap = nullptr;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
    int image = 0;
};

// The mode decides what the next mouse message means. Press ends as a click on release, or becomes
// Drag once the cursor has moved far enough; Track follows a divider. Press, Track and Drag all
// run under the mouse capture, so losing it has to end them (see CaptureLost).
enum class Mode { None, Press, Track, Drag };

// order holds a permutation of 0 to Count - 1, which lets painting and hit testing use its entries
// as item indices without a check. InsertItem, DeleteItem, SetOrder and the moves in Apply and
// ButtonUp change it and must keep that rule. item is an index, not a display position. font and
// images are handles set by message and are never freed here.
struct Header {
    std::vector<Item> items;  // by index
    std::vector<int> order;   // display position -> index
    HFONT font = nullptr;
    HIMAGELIST images = nullptr;
    Mode mode = Mode::None;
    int item = -1;        // pressed, tracked or dragged item
    bool inside = false;  // the pressed item is under the cursor
    POINT press{0, 0};
    int trackGrip = 0;      // cursor x minus the divider's x when tracking began
    int trackWidth = 0;     // width being tracked
    int trackOriginal = 0;  // width before tracking
    int dragX = 0;
    int hotDivider = -1;  // drop marker while dragging (a divider number)
};

// The procedure holds a reference for the length of each message: a parent
// may destroy the header from inside a notification, and what runs after it
// then finds an empty header instead of freed memory.
struct Holder {
    std::shared_ptr<Header> header;
};

// Hands out an owning copy rather than a raw pointer, so that the local in HeaderProc keeps the
// Header alive until its message is done. The result is null while the window has no state.
std::shared_ptr<Header> Keep(HWND h) {
    auto* holder = winsys::ctl::State<Holder>(h);
    return holder ? holder->header : nullptr;
}

int Count(const Header* s) { return static_cast<int>(s->items.size()); }

bool ValidIndex(const Header* s, int i) { return i >= 0 && i < Count(s); }

// A linear search, as only the way from position to index is stored. With order {2, 0, 1}, item 0
// is at position 1; an index that is not in the order gives -1.
int PositionOf(const Header* s, int index) {
    auto it = std::find(s->order.begin(), s->order.end(), index);
    return it == s->order.end() ? -1 : static_cast<int>(it - s->order.begin());
}

// Left edge of the item at a display position (client x).
int LeftAt(const Header* s, int position) {
    int x = 0;
    // With order {2, 0, 1} and item widths 50, 60 and 70, position 2 starts at 70 + 50 = 120. A
    // position past the end gives the total width, which is where the drop marker for the last
    // divider belongs.
    for (int p = 0; p < position && p < Count(s); ++p)
        x += s->items[static_cast<size_t>(s->order[static_cast<size_t>(p)])].width;
    return x;
}

// The index is used unchecked, so callers test ValidIndex first, and again after any notification.
// The rectangle spans the full client height.
RECT ItemRect(HWND h, const Header* s, int index) {
    RECT c{};
    GetClientRect(h, &c);
    int left = LeftAt(s, PositionOf(s, index));
    return RECT{left, 0, left + s->items[static_cast<size_t>(index)].width, c.bottom};
}

HFONT Font(const Header* s) { return winsys::ctl::ControlFont(s->font); }

// Measures with the control's own font selected, since a DC from GetDC starts with the default
// one. The old font goes back in before the DC is released.
int TextHeight(HWND h, const Header* s) {
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, Font(s));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return tm.tmHeight;
}

// ---------------------------------------------------------------- notifications

LRESULT Notify(HWND h, UINT code, int item, HDITEMA* pitem, int button = 0) {
    NMHEADERA nm{};
    nm.iItem = item;
    nm.iButton = button;
    nm.pitem = pitem;
    // The parent's handler runs inside this call and may delete items or the whole header, so
    // callers test the index, and where it matters the mode, once more afterwards. pitem points at
    // the caller's structure, which lets ButtonUp read back an order the parent has changed.
    return NotifyParent(h, &nm.hdr, code);
}

// The HDITEMA is local to the call: whatever the parent writes into cxy is dropped, and only its
// return value reaches the caller.
LRESULT NotifyWidth(HWND h, UINT code, int item, int width) {
    HDITEMA hi{};
    hi.mask = HDI_WIDTH;
    hi.cxy = width;
    return Notify(h, code, item, &hi);
}

// The text and image of an item, asking the parent for the parts it keeps.
void Resolve(HWND h, Header* s, int index, std::string* text, int* image) {
    Item& it = s->items[static_cast<size_t>(index)];
    *text = it.text;
    *image = it.image;
    // Only the parts marked as callbacks are requested, so an item that holds its own text and
    // image costs no notification.
    UINT need = (it.textCallback ? HDI_TEXT : 0u) | (it.image == I_IMAGECALLBACK ? HDI_IMAGE : 0u);
    if (!need) return;
    char buffer[kTextMax] = {};
    NMHDDISPINFOA di{};
    di.iItem = index;
    di.mask = need;
    di.pszText = buffer;
    di.cchTextMax = kTextMax;
    di.iImage = it.image;
    di.lParam = it.lParam;
    NotifyParent(h, &di.hdr, HDN_GETDISPINFOA);
    if (!ValidIndex(s, index)) return;  // the parent changed the items meanwhile
    // Looked up afresh because the notification may have made the vector reallocate, which would
    // leave the earlier reference dangling.
    Item& again = s->items[static_cast<size_t>(index)];
    if (need & HDI_TEXT) {
        // Ends the string even if the parent filled the whole buffer. The parent may instead point
        // pszText at a string of its own, so the text is read through di.pszText and not from the
        // buffer; null or the callback marker gives an empty text.
        buffer[kTextMax - 1] = '\0';
        *text = di.pszText && di.pszText != LPSTR_TEXTCALLBACKA ? di.pszText : "";
    }
    if (need & HDI_IMAGE) *image = di.iImage;
    // With HDI_DI_SETITEM the parent hands the answer over for good: it is stored in place of the
    // callback marks, and later paints no longer ask. Without it the same question is put at each
    // paint.
    if (di.mask & HDI_DI_SETITEM) {
        if (need & HDI_TEXT) {
            again.text = *text;
            again.textCallback = false;
        }
        if (need & HDI_IMAGE) again.image = *image;
    }
}

// ---------------------------------------------------------------- items

void Apply(Header* s, int index, const HDITEMA& hi) {
    // Reads only the members named in hi.mask and sends no notification. InsertItem can therefore
    // fill a new item silently, while SetItem puts the changing and changed notifications around
    // it.
    Item& it = s->items[static_cast<size_t>(index)];
    // A negative width becomes 0, so that the edges summed up from left to right never run
    // backwards.
    if (hi.mask & HDI_WIDTH) it.width = std::max(0, hi.cxy);
    if (hi.mask & HDI_TEXT) {
        it.textCallback = hi.pszText == LPSTR_TEXTCALLBACKA;
        it.text = it.textCallback || !hi.pszText ? std::string() : std::string(hi.pszText);
    }
    if (hi.mask & HDI_FORMAT) it.fmt = hi.fmt;
    if (hi.mask & HDI_LPARAM) it.lParam = hi.lParam;
    if (hi.mask & HDI_BITMAP) it.bitmap = hi.hbm;
    if (hi.mask & HDI_IMAGE) it.image = hi.iImage;
    // iOrder means the position after the move, so the item is taken out first. Moving item 1 to
    // position 3 in {0, 1, 2, 3} gives {0, 2, 3} and then {0, 2, 3, 1}. An order that is too large
    // is clamped to the last position.
    if (hi.mask & HDI_ORDER) {
        int from = PositionOf(s, index);
        int to = std::clamp(hi.iOrder, 0, Count(s) - 1);
        if (from >= 0 && from != to) {
            s->order.erase(s->order.begin() + from);
            s->order.insert(s->order.begin() + to, index);
        }
    }
}

// An index beyond the end appends, while a negative one or a null item fails with -1.
LRESULT InsertItem(HWND h, Header* s, int index, const HDITEMA* hi) {
    if (!hi || index < 0) return -1;
    index = std::min(index, Count(s));
    Item it;
    s->items.insert(s->items.begin() + index, it);
    // The existing entries are renumbered before the new index joins them; done the other way
    // round, the new entry would be shifted too. Inserting item 1 turns {2, 0, 1} into {3, 0, 2},
    // which leaves 1 free for the new item.
    for (int& o : s->order)
        if (o >= index) ++o;
    // Count already includes the new item but order does not, so Count - 1 is the end of order and
    // still a valid place to insert. Without HDI_ORDER the display position is the same as the
    // index.
    int position = (hi->mask & HDI_ORDER) ? std::clamp(hi->iOrder, 0, Count(s) - 1) : std::min(index, Count(s) - 1);
    s->order.insert(s->order.begin() + position, index);
    HDITEMA copy = *hi;
    // The position is settled above, so Apply must not move the item a second time.
    copy.mask &= ~HDI_ORDER;
    Apply(s, index, copy);
    InvalidateRect(h, nullptr, TRUE);
    return index;
}

BOOL DeleteItem(HWND h, Header* s, int index) {
    if (!ValidIndex(s, index)) return FALSE;
    // Deleting the item the mouse is working on drops the operation without a closing
    // notification. The mode is cleared before ReleaseCapture because the WM_CAPTURECHANGED that
    // follows reaches CaptureLost, which then finds nothing to end.
    if (s->mode != Mode::None && s->item == index) {
        s->mode = Mode::None;
        if (GetCapture() == h) ReleaseCapture();
    }
    s->items.erase(s->items.begin() + index);
    s->order.erase(std::find(s->order.begin(), s->order.end(), index));
    // Closes the gap in the numbering: deleting item 1 from {2, 0, 1} leaves {2, 0}, which becomes
    // {1, 0}.
    for (int& o : s->order)
        if (o > index) --o;
    // Keeps the mouse operation on the same item when one with a lower index goes away: tracked
    // item 3 is then called 2.
    if (s->item > index) --s->item;
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

BOOL GetItem(HWND, Header* s, int index, HDITEMA* hi) {
    if (!hi || !ValidIndex(s, index)) return FALSE;
    const Item& it = s->items[static_cast<size_t>(index)];
    if (hi->mask & HDI_WIDTH) hi->cxy = it.width;
    if (hi->mask & HDI_TEXT) {
        // A callback item reports the marker itself and leaves the caller's buffer alone; the
        // parent is not asked for the text here.
        if (it.textCallback) {
            hi->pszText = LPSTR_TEXTCALLBACKA;
        } else if (hi->pszText && hi->pszText != LPSTR_TEXTCALLBACKA && hi->cchTextMax > 0) {
            // One place is kept for the terminator: "Column" with a cchTextMax of 5 is copied as
            // "Colu".
            size_t n = std::min(it.text.size(), static_cast<size_t>(hi->cchTextMax - 1));
            it.text.copy(hi->pszText, n);
            hi->pszText[n] = '\0';
        }
    }
    if (hi->mask & HDI_FORMAT) hi->fmt = it.fmt;
    if (hi->mask & HDI_LPARAM) hi->lParam = it.lParam;
    if (hi->mask & HDI_BITMAP) hi->hbm = it.bitmap;
    if (hi->mask & HDI_IMAGE) hi->iImage = it.image;
    if (hi->mask & HDI_ORDER) hi->iOrder = PositionOf(s, index);
    return TRUE;
}

// Every change of an item's attributes, by message or by the mouse, may be
// refused by the parent and is reported once done.
BOOL SetItem(HWND h, Header* s, int index, const HDITEMA* hi) {
    if (!hi || !ValidIndex(s, index)) return FALSE;
    HDITEMA copy = *hi;
    // The parent is shown a copy, so writing to its members does not change what gets applied; its
    // say is to refuse with a nonzero answer. It may also delete items while answering, hence the
    // second index check.
    if (Notify(h, HDN_ITEMCHANGINGA, index, &copy)) return FALSE;
    if (!ValidIndex(s, index)) return FALSE;
    Apply(s, index, *hi);
    copy = *hi;
    Notify(h, HDN_ITEMCHANGEDA, index, &copy);
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

// Goes through SetItem so that a width set by the mouse raises the same notifications, and can be
// refused in the same way, as one set by message.
BOOL SetWidth(HWND h, Header* s, int index, int width) {
    HDITEMA hi{};
    hi.mask = HDI_WIDTH;
    hi.cxy = width;
    return SetItem(h, s, index, &hi);
}

BOOL GetOrder(Header* s, WPARAM count, int* out) {
    // out needs room for count entries. A count other than the number of items fails before
    // anything is written.
    if (!out || count != s->order.size()) return FALSE;
    std::copy(s->order.begin(), s->order.end(), out);
    return TRUE;
}

BOOL SetOrder(HWND h, Header* s, WPARAM count, const int* in) {
    if (!in || count != s->order.size()) return FALSE;
    std::vector<int> order(in, in + count);
    // A sorted permutation must read 0, 1, 2 and so on: {2, 0, 1} passes, {0, 0, 2} fails at i =
    // 1. A repeated or missing index would leave an item unreachable and break the rule that order
    // entries are valid indices.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i] != static_cast<int>(i)) return FALSE;  // not a permutation of the items
    s->order = order;
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

// ---------------------------------------------------------------- geometry

int Height(HWND h, Header* s) {
    // The taller of text and image decides, with 4 pixels added: text 16 pixels high gives 20, and
    // a list of 32-pixel images raises that to 36.
    int height = TextHeight(h, s) + 4;
    int cx = 0, cy = 0;
    if (s->images && ImageList_GetIconSize(s->images, &cx, &cy)) height = std::max(height, cy + 4);
    return height;
}

// Only computes the placement; moving the window is left to the caller. For a rectangle at 0, 0
// that is 300 wide and a height of 20, pwpos receives 0, 0, 300 x 20 and prc->top becomes 20,
// leaving the rest to the parent. With HDS_HIDDEN the height is 0 and prc stays as it was.
BOOL Layout(HWND h, Header* s, HDLAYOUT* layout) {
    if (!layout || !layout->prc || !layout->pwpos) return FALSE;
    RECT* r = layout->prc;
    int height = (Style(h) & HDS_HIDDEN) ? 0 : Height(h, s);
    WINDOWPOS* wp = layout->pwpos;
    wp->hwnd = h;
    wp->hwndInsertAfter = nullptr;
    wp->x = r->left;
    wp->y = r->top;
    wp->cx = r->right - r->left;
    wp->cy = height;
    wp->flags = SWP_NOZORDER | SWP_NOACTIVATE;
    r->top += height;
    return TRUE;
}

// Returns the item's index or -1 and explains the result in info->flags. A point outside the
// client area gets direction flags only, and these can combine, such as HHT_ABOVE with HHT_TOLEFT.
int HitTest(HWND h, Header* s, HDHITTESTINFO* info) {
    if (!info) return -1;
    RECT c{};
    GetClientRect(h, &c);
    POINT p = info->pt;
    info->flags = 0;
    info->iItem = -1;
    if (p.y < 0) info->flags |= HHT_ABOVE;
    if (p.y >= c.bottom) info->flags |= HHT_BELOW;
    if (p.x < 0) info->flags |= HHT_TOLEFT;
    if (p.x >= c.right) info->flags |= HHT_TORIGHT;
    if (info->flags) return -1;
    // Dividers first: the grip reaches a few pixels either side of each edge.
    int x = 0;
    for (int pos = 0; pos < Count(s); ++pos) {
        int index = s->order[static_cast<size_t>(pos)];
        int right = x + s->items[static_cast<size_t>(index)].width;
        // The grip is half open: a divider at x = 100 takes 96 to 103. Where the grips of two
        // dividers overlap, as around a very narrow item, the left one wins because the scan runs
        // in display order.
        if (p.x >= right - kDividerGrip && p.x < right + kDividerGrip) {
            // Right of the edge, a zero-width item that follows it opens there.
            int next = pos + 1;
            // With widths 100, 0 and 50, x = 98 grabs the edge of the first item while x = 101
            // opens the hidden second one. In a run of zero-width items the loop goes on to the
            // last of them.
            while (p.x >= right && next < Count(s) &&
                   s->items[static_cast<size_t>(s->order[static_cast<size_t>(next)])].width == 0) {
                index = s->order[static_cast<size_t>(next)];
                info->flags = HHT_ONDIVOPEN;
                ++next;
            }
            if (!info->flags) {
                // A zero-width item's own edge belongs to the last wide item before it.
                int back = pos;
                while (back > 0 && s->items[static_cast<size_t>(s->order[static_cast<size_t>(back)])].width == 0 &&
                       p.x < right)
                    --back;
                index = s->order[static_cast<size_t>(back)];
                info->flags = HHT_ONDIVIDER;
            }
            info->iItem = index;
            return index;
        }
        x = right;
    }
    // Only a point on no divider gets this far. A zero-width item cannot match, since its range
    // from x to right is empty.
    x = 0;
    for (int pos = 0; pos < Count(s); ++pos) {
        int index = s->order[static_cast<size_t>(pos)];
        int right = x + s->items[static_cast<size_t>(index)].width;
        if (p.x >= x && p.x < right) {
            info->flags = HHT_ONHEADER;
            info->iItem = index;
            return index;
        }
        x = right;
    }
    // Inside the client area, but to the right of the last item.
    info->flags = HHT_NOWHERE;
    return -1;
}

int HitAt(HWND h, Header* s, int x, int y, UINT* flags) {
    HDHITTESTINFO hi{};
    hi.pt = POINT{x, y};
    int item = HitTest(h, s, &hi);
    *flags = hi.flags;
    return item;
}

// The divider (0 = the left edge of the first item, n = the right edge of the
// last) nearest to a client x, for the drop marker of a drag.
int DividerAt(const Header* s, int x) {
    // The middle of an item separates its two dividers. With widths 100 and 50, x up to 49 gives
    // divider 0, 50 to 124 gives 1, and anything from 125 on gives 2.
    int left = 0;
    for (int pos = 0; pos < Count(s); ++pos) {
        int w = s->items[static_cast<size_t>(s->order[static_cast<size_t>(pos)])].width;
        if (x < left + w / 2) return pos;
        left += w;
    }
    return Count(s);
}

// ---------------------------------------------------------------- painting

void DrawBitmap(HDC dc, HBITMAP bm, int x, const RECT& r) {
    BITMAP info{};
    if (!GetObject(bm, sizeof(info), &info)) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bm);
    int y = r.top + (r.bottom - r.top - info.bmHeight) / 2;
    // Cuts the bitmap at r.right; if x already lies at or past that edge, nothing is drawn.
    int w = std::min<int>(info.bmWidth, r.right - x);
    if (w > 0) BitBlt(dc, x, y, w, info.bmHeight, mem, 0, 0, SRCCOPY);
    // Deselected before the DC goes, because a bitmap can be selected into only one DC at a time
    // and this one will be drawn again.
    SelectObject(mem, old);
    DeleteDC(mem);
}

// The item's own content: image, bitmap and text, aligned as its format says.
void DrawContent(HWND h, Header* s, HDC dc, int index, RECT r) {
    std::string text;
    int image = 0;
    Resolve(h, s, index, &text, &image);
    // Resolve may have run the parent's handler, so the index has to be tested again before the
    // item is read.
    if (!ValidIndex(s, index)) return;
    const Item& it = s->items[static_cast<size_t>(index)];
    RECT area{r.left + kPad, r.top, r.right - kPad, r.bottom};
    if (area.right <= area.left) return;
    int imageW = 0, imageH = 0;
    bool hasImage =
        (it.fmt & HDF_IMAGE) && s->images && image >= 0 && ImageList_GetIconSize(s->images, &imageW, &imageH);
    int bitmapW = 0;
    BITMAP bm{};
    bool hasBitmap = (it.fmt & HDF_BITMAP) && it.bitmap && GetObject(it.bitmap, sizeof(bm), &bm);
    if (hasBitmap) bitmapW = bm.bmWidth;
    // An item whose format names no kind of content at all still shows its text.
    bool hasText = (it.fmt & HDF_STRING) || !(it.fmt & (HDF_BITMAP | HDF_IMAGE));
    SIZE ts{0, 0};
    if (hasText && !text.empty()) GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &ts);
    int total = 0;
    // Padding goes between parts and not before the first: an image of 16 and a text of 40 take 16
    // + 6 + 40 = 62 pixels.
    auto add = [&](int w) { total += (total ? kPad : 0) + w; };
    if (hasImage) add(imageW);
    if (hasBitmap) add(bitmapW);
    if (hasText) add(ts.cx);
    int x = area.left;
    int room = area.right - area.left;
    // Right and centre alignment count only when everything fits. Otherwise the content starts at
    // the left edge, so that its beginning stays visible and its end is cut.
    if (total < room) {
        if ((it.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) x = area.right - total;
        if ((it.fmt & HDF_JUSTIFYMASK) == HDF_CENTER) x = area.left + (room - total) / 2;
    }
    // ExtSelectClipRgn works on a copy, so the region can be deleted at once. RGN_AND keeps a clip
    // that is already in force, and RestoreDC later undoes both this clip and the background mode.
    HRGN clip = CreateRectRgn(area.left, area.top, area.right, area.bottom);
    int saved = SaveDC(dc);
    ExtSelectClipRgn(dc, clip, RGN_AND);
    DeleteObject(clip);
    if (hasImage) {
        ImageList_Draw(s->images, image, dc, x, r.top + (r.bottom - r.top - imageH) / 2, ILD_NORMAL);
        x += imageW + kPad;
    }
    bool bitmapRight = hasBitmap && (it.fmt & HDF_BITMAP_ON_RIGHT);
    if (hasBitmap && !bitmapRight) {
        DrawBitmap(dc, it.bitmap, x, r);
        x += bitmapW + kPad;
    }
    if (hasText) {
        // A bitmap on the right takes its width and one padding from the text: in an area ending
        // at 200, a 20-pixel bitmap makes the text end at 174.
        int right = bitmapRight ? std::max(x, area.right - bitmapW - kPad) : area.right;
        RECT tr{x, r.top, right, r.bottom};
        SetBkMode(dc, TRANSPARENT);
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &tr,
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | DT_LEFT);
        // Advances by the space the text really took. A bitmap on the right thus follows short
        // text directly, and sits at the end of the area when the text was shortened.
        x += std::min<int>(ts.cx, right - x) + kPad;
    }
    if (bitmapRight) DrawBitmap(dc, it.bitmap, std::min<int>(x, area.right - bitmapW), r);
    RestoreDC(dc, saved);
}

// Pressed takes precedence over the button look. Without HDS_BUTTONS an item gets just an etched
// line along its right edge.
void DrawFrame(HDC dc, RECT r, bool buttons, bool pressed) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    if (pressed) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    } else if (buttons) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT);
    } else {
        DrawEdge(dc, &r, EDGE_ETCHED, BF_RIGHT);
    }
}

// The item number, state and lParam matter in the item stages only; Paint passes zeros for the
// stages that concern the whole control.
LRESULT CustomDraw(HWND h, HDC dc, DWORD stage, const RECT& r, int item, UINT state, LPARAM lParam) {
    NMCUSTOMDRAW cd{};
    cd.dwDrawStage = stage;
    cd.hdc = dc;
    cd.rc = r;
    cd.dwItemSpec = static_cast<DWORD_PTR>(item);
    cd.uItemState = state;
    cd.lItemlParam = lParam;
    return NotifyParent(h, &cd.hdr, NM_CUSTOMDRAW);
}

// The answer to CDDS_PREPAINT steers the rest. CDRF_SKIPDEFAULT leaves out the items, the strip
// after them and the markers, CDRF_NOTIFYITEMDRAW adds a notification before each drawn item, and
// CDRF_NOTIFYPOSTPAINT asks for the closing one, which is sent even after a skip.
void Paint(HWND h, Header* s, HDC dc) {
    RECT c{};
    GetClientRect(h, &c);
    DWORD style = Style(h);
    bool buttons = (style & HDS_BUTTONS) != 0;
    HGDIOBJ oldFont = SelectObject(dc, Font(s));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    LRESULT whole = CustomDraw(h, dc, CDDS_PREPAINT, c, 0, 0, 0);
    if (!(whole & CDRF_SKIPDEFAULT)) {
        int x = 0;
        for (int pos = 0; pos < Count(s); ++pos) {
            int index = s->order[static_cast<size_t>(pos)];
            const Item& it = s->items[static_cast<size_t>(index)];
            RECT r{x, 0, x + it.width, c.bottom};
            // Moved on before the skip test, so that an item which is not drawn still counts when
            // the strip after the last one is placed.
            x = r.right;
            if (it.width <= 0 || r.left >= c.right) continue;
            // A pressed item shows it only while the cursor is over it and the header has
            // HDS_BUTTONS; a dragged one shows it for the whole drag.
            bool pressed = (s->mode == Mode::Press && s->inside && s->item == index && buttons) ||
                           (s->mode == Mode::Drag && s->item == index);
            UINT state = pressed ? CDIS_SELECTED : 0;
            LRESULT answer = CDRF_DODEFAULT;
            if (whole & CDRF_NOTIFYITEMDRAW) {
                answer = CustomDraw(h, dc, CDDS_ITEMPREPAINT, r, index, state, it.lParam);
                if (!ValidIndex(s, index)) break;
            }
            if (!(answer & CDRF_SKIPDEFAULT)) {
                DrawFrame(dc, r, buttons, pressed);
                RECT content = r;
                if (pressed) OffsetRect(&content, 1, 1);
                // Fetched again after the notification, which may have changed the item's format
                // or moved the vector's storage.
                const Item& now = s->items[static_cast<size_t>(index)];
                // An owner-drawn item still gets its background and frame from here; the parent
                // adds the content. It receives the unshifted rectangle, and learns of the pressed
                // look from ODS_SELECTED.
                if (now.fmt & HDF_OWNERDRAW) {
                    DRAWITEMSTRUCT dis{};
                    dis.CtlType = ODT_HEADER;
                    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
                    dis.itemID = static_cast<UINT>(index);
                    dis.itemAction = ODA_DRAWENTIRE;
                    dis.itemState = pressed ? ODS_SELECTED : 0;
                    dis.hwndItem = h;
                    dis.hDC = dc;
                    dis.rcItem = r;
                    dis.itemData = static_cast<ULONG_PTR>(now.lParam);
                    HWND target = winsys::ctl::NotifyTarget(h);
                    if (target) SendMessage(target, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
                } else {
                    // Font and colour are set afresh for each item, so that what the parent
                    // selected for one does not carry over to the next. CDRF_NEWFONT in the answer
                    // keeps the parent's choice.
                    if (!(answer & CDRF_NEWFONT)) {
                        SelectObject(dc, Font(s));
                        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
                    }
                    DrawContent(h, s, dc, index, content);
                }
            }
            if (answer & CDRF_NOTIFYPOSTPAINT) CustomDraw(h, dc, CDDS_ITEMPOSTPAINT, r, index, state, it.lParam);
            if (!ValidIndex(s, index)) break;
        }
        // The strip right of the last item.
        if (x < c.right) {
            RECT rest{x, 0, c.right, c.bottom};
            FillRect(dc, &rest, GetSysColorBrush(COLOR_BTNFACE));
            if (buttons) DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
        }
        // Where a dragged item would land, and where a divider is being tracked.
        if (s->mode == Mode::Drag && s->hotDivider >= 0) {
            int mx = LeftAt(s, s->hotDivider);
            RECT m{mx - 1, 0, mx + 1, c.bottom};
            FillRect(dc, &m, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
        if (s->mode == Mode::Track && !(style & HDS_FULLDRAG) && ValidIndex(s, s->item)) {
            // Without HDS_FULLDRAG the item keeps its old width while tracking, and an inverted
            // line shows where its edge would go. Track invalidates the whole control at each
            // step, so the line falls on freshly painted pixels and needs no erasing.
            int tx = ItemRect(h, s, s->item).left + s->trackWidth;
            PatBlt(dc, tx - 1, 0, 2, c.bottom, DSTINVERT);
        }
    }
    if (whole & CDRF_NOTIFYPOSTPAINT) CustomDraw(h, dc, CDDS_POSTPAINT, c, 0, 0, 0);
    SelectObject(dc, oldFont);
}

// ---------------------------------------------------------------- mouse

void EndMode(HWND h, Header* s) {
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this window;
    // CaptureLost then sees Mode::None and does nothing. The item is forgotten here as well, so
    // callers copy it first.
    s->mode = Mode::None;
    s->item = -1;
    s->hotDivider = -1;
    if (GetCapture() == h) ReleaseCapture();
    InvalidateRect(h, nullptr, TRUE);
}

void FinishTrack(HWND h, Header* s, bool cancel) {
    int item = s->item;
    // On cancel, a header with HDS_FULLDRAG has already resized the item, and the SetWidth below
    // puts the old width back. Without that style the item still has its old width, so no change
    // is made or reported.
    int width = cancel ? s->trackOriginal : s->trackWidth;
    s->mode = Mode::None;  // before anything else, so that losing the capture does not come back here
    EndMode(h, s);
    if (!ValidIndex(s, item)) return;
    NotifyWidth(h, HDN_ENDTRACKA, item, width);
    if (!ValidIndex(s, item)) return;
    // A full drag resized the item all along; otherwise the new width lands now.
    if (s->items[static_cast<size_t>(item)].width != width) SetWidth(h, s, item, width);
}

void BeginTrack(HWND h, Header* s, int item, int x) {
    int width = s->items[static_cast<size_t>(item)].width;
    // A nonzero answer refuses the tracking; no state has been touched by then.
    if (NotifyWidth(h, HDN_BEGINTRACKA, item, width)) return;
    if (!ValidIndex(s, item)) return;
    s->mode = Mode::Track;
    s->item = item;
    s->trackOriginal = width;
    s->trackWidth = width;
    // Keeps the divider from jumping to the cursor. Pressed at x = 98 on a divider at 100, the
    // grip is -2, and a move to 118 puts the divider at 120.
    s->trackGrip = x - ItemRect(h, s, item).right;
    SetCapture(h);
    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    InvalidateRect(h, nullptr, TRUE);
}

void Track(HWND h, Header* s, int x) {
    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    if (!ValidIndex(s, s->item)) return;
    int width = std::max<int>(0, x - s->trackGrip - ItemRect(h, s, s->item).left);
    if (width == s->trackWidth) return;
    // A nonzero answer stops the tracking at the last accepted width, since trackWidth has not yet
    // taken over the new one.
    if (NotifyWidth(h, HDN_TRACKA, s->item, width)) {
        FinishTrack(h, s, false);
        return;
    }
    // The handler may have deleted the item or made the header lose the capture, either of which
    // ends the tracking.
    if (s->mode != Mode::Track || !ValidIndex(s, s->item)) return;
    s->trackWidth = width;
    if (Style(h) & HDS_FULLDRAG) SetWidth(h, s, s->item, width);
    InvalidateRect(h, nullptr, TRUE);
}

void ButtonDown(HWND h, Header* s, int x, int y, bool dbl) {
    UINT flags = 0;
    int item = HitAt(h, s, x, y, &flags);
    if (item < 0) return;
    if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
        if (dbl) {
            Notify(h, HDN_DIVIDERDBLCLICKA, item, nullptr);
        } else {
            BeginTrack(h, s, item, x);
        }
        return;
    }
    // The second press of a double click is reported and then handled as an ordinary press too, so
    // its release can raise HDN_ITEMCLICK.
    if (dbl) Notify(h, HDN_ITEMDBLCLICKA, item, nullptr);
    if (!ValidIndex(s, item)) return;
    DWORD style = Style(h);
    // With neither buttons nor drag-and-drop a press can lead to nothing, so the capture is not
    // taken.
    if (!(style & (HDS_BUTTONS | HDS_DRAGDROP))) return;
    s->mode = Mode::Press;
    s->item = item;
    s->inside = true;
    s->press = POINT{x, y};
    SetCapture(h);
    InvalidateRect(h, nullptr, TRUE);
}

void MouseMove(HWND h, Header* s, int x, int y) {
    switch (s->mode) {
    case Mode::Track:
        Track(h, s, x);
        break;
    case Mode::Press: {
        if (!ValidIndex(s, s->item)) return;
        RECT r = ItemRect(h, s, s->item);
        POINT p{x, y};
        bool inside = PtInRect(&r, p) != 0;
        // Repaints only when the cursor crosses the item's edge, and then only that item.
        if (inside != s->inside) {
            s->inside = inside;
            InvalidateRect(h, &r, TRUE);
        }
        // Moving further than the system's drag distance along either axis turns the press into a
        // drag. A nonzero answer to HDN_BEGINDRAG leaves the item merely pressed.
        if ((Style(h) & HDS_DRAGDROP) && (std::abs(x - s->press.x) > GetSystemMetrics(SM_CXDRAG) ||
                                          std::abs(y - s->press.y) > GetSystemMetrics(SM_CYDRAG))) {
            if (Notify(h, HDN_BEGINDRAG, s->item, nullptr)) break;
            if (s->mode != Mode::Press || !ValidIndex(s, s->item)) break;
            s->mode = Mode::Drag;
            s->dragX = x;
            s->hotDivider = DividerAt(s, x);
            InvalidateRect(h, nullptr, TRUE);
        }
        break;
    }
    case Mode::Drag: {
        s->dragX = x;
        int divider = DividerAt(s, x);
        if (divider != s->hotDivider) {
            s->hotDivider = divider;
            InvalidateRect(h, nullptr, TRUE);
        }
        break;
    }
    case Mode::None:
        break;
    }
}

void ButtonUp(HWND h, Header* s, int x, int y) {
    switch (s->mode) {
    case Mode::Track:
        // The release point counts as one last move. Track ends the tracking itself if the parent
        // refuses that move, so the mode is tested again; otherwise HDN_ENDTRACK would go out
        // twice.
        Track(h, s, x);
        if (s->mode == Mode::Track) FinishTrack(h, s, false);
        break;
    case Mode::Press: {
        int item = s->item;
        RECT r = ValidIndex(s, item) ? ItemRect(h, s, item) : RECT{};
        POINT p{x, y};
        // Worked out before EndMode clears the state but reported after it, so that the parent's
        // handler finds the header idle and the capture released.
        bool click = (Style(h) & HDS_BUTTONS) && ValidIndex(s, item) && PtInRect(&r, p);
        EndMode(h, s);
        if (click) Notify(h, HDN_ITEMCLICKA, item, nullptr, 0);
        break;
    }
    case Mode::Drag: {
        int item = s->item;
        int divider = DividerAt(s, x);
        EndMode(h, s);
        if (!ValidIndex(s, item)) break;
        int from = PositionOf(s, item);
        // Dividers are counted with the dragged item still in place, so one to its right loses a
        // step when the item is taken out. For the item at position 0, divider 2 means position 1,
        // while dividers 0 and 1 both mean no move.
        int to = divider > from ? divider - 1 : divider;
        HDITEMA hi{};
        hi.mask = HDI_ORDER;
        hi.iOrder = to;
        if (Notify(h, HDN_ENDDRAG, item, &hi)) break;
        if (!ValidIndex(s, item)) break;
        // Looked up again because the parent may have reordered the items. It may also have put
        // another position into hi.iOrder, which is why that value is clamped.
        from = PositionOf(s, item);
        to = std::clamp(hi.iOrder, 0, Count(s) - 1);
        if (from >= 0 && from != to) {
            s->order.erase(s->order.begin() + from);
            s->order.insert(s->order.begin() + to, item);
            InvalidateRect(h, nullptr, TRUE);
        }
        break;
    }
    case Mode::None:
        break;
    }
}

// A capture taken away (another window, Escape in the owner) ends what the mouse was doing.
void CaptureLost(HWND h, Header* s) {
    switch (s->mode) {
    case Mode::Track:
        // Losing the capture cancels the tracking: HDN_ENDTRACK still goes out, but with the width
        // from before. A press or drag ends with neither a click nor HDN_ENDDRAG.
        FinishTrack(h, s, true);
        break;
    case Mode::Press:
    case Mode::Drag:
        s->mode = Mode::None;
        EndMode(h, s);
        break;
    case Mode::None:
        break;
    }
}

LRESULT CALLBACK HeaderProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Header> keep = Keep(h);
    // A window can receive messages such as WM_GETMINMAXINFO before WM_NCCREATE; with no state yet
    // they go to the default procedure.
    if (!keep) {
        if (msg != WM_NCCREATE) return DefWindowProc(h, msg, wParam, lParam);
        keep = std::make_shared<Header>();
        winsys::ctl::CreateState<Holder>(h)->header = keep;
    }
    Header* s = keep.get();
    switch (msg) {
    case WM_NCDESTROY:
        // A handler further up the stack may still be using this Header. Once it is empty, the
        // ValidIndex tests there fail and the handler backs out.
        s->items.clear();
        s->order.clear();
        s->mode = Mode::None;
        break;
    case HDM_GETITEMCOUNT:
        return Count(s);
    case HDM_INSERTITEMA:
        return InsertItem(h, s, static_cast<int>(wParam), reinterpret_cast<const HDITEMA*>(lParam));
    case HDM_DELETEITEM:
        return DeleteItem(h, s, static_cast<int>(wParam));
    case HDM_GETITEMA:
        return GetItem(h, s, static_cast<int>(wParam), reinterpret_cast<HDITEMA*>(lParam));
    case HDM_SETITEMA:
        return SetItem(h, s, static_cast<int>(wParam), reinterpret_cast<const HDITEMA*>(lParam));
    case HDM_LAYOUT:
        return Layout(h, s, reinterpret_cast<HDLAYOUT*>(lParam));
    case HDM_HITTEST:
        return HitTest(h, s, reinterpret_cast<HDHITTESTINFO*>(lParam));
    case HDM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        int index = static_cast<int>(wParam);
        if (!r || !ValidIndex(s, index)) return FALSE;
        *r = ItemRect(h, s, index);
        return TRUE;
    }
    case HDM_SETIMAGELIST: {
        HIMAGELIST old = s->images;
        s->images = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s->images);
    case HDM_ORDERTOINDEX: {
        int position = static_cast<int>(wParam);
        return position >= 0 && position < Count(s) ? s->order[static_cast<size_t>(position)] : -1;
    }
    case HDM_GETORDERARRAY:
        return GetOrder(s, wParam, reinterpret_cast<int*>(lParam));
    case HDM_SETORDERARRAY:
        return SetOrder(h, s, wParam, reinterpret_cast<const int*>(lParam));
    case HDM_SETHOTDIVIDER: {
        // With a nonzero wParam, lParam carries a point whose x picks the divider; otherwise
        // lParam is the divider number itself.
        int divider = wParam ? DividerAt(s, GET_X_LPARAM(lParam)) : static_cast<int>(lParam);
        s->hotDivider = divider;
        InvalidateRect(h, nullptr, TRUE);
        return divider;
    }
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND:
        return 1;  // painting covers the whole client area
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(h, &ps);
        if (dc) Paint(h, s, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        // The sender supplies the DC, so there is no BeginPaint and no update region to validate.
        if (wParam) Paint(h, s, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_SIZE:
    case WM_STYLECHANGED:
        // Items span the client height and the strip after the last one reaches the right edge, so
        // a new size affects more than the newly exposed part.
        InvalidateRect(h, nullptr, TRUE);
        break;
    case WM_SETCURSOR: {
        // The message carries no position, so the cursor is read in screen coordinates and
        // converted. Away from a divider DefWindowProc sets the class cursor.
        if (LOWORD(static_cast<DWORD_PTR>(lParam)) == HTCLIENT && reinterpret_cast<HWND>(wParam) == h) {
            POINT p{};
            GetCursorPos(&p);
            ScreenToClient(h, &p);
            UINT flags = 0;
            if (HitAt(h, s, p.x, p.y, &flags) >= 0 && (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN))) {
                SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
                return TRUE;
            }
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ButtonDown(h, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), msg == WM_LBUTTONDBLCLK);
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(h, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        ButtonUp(h, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_CAPTURECHANGED:
        // Counts as a loss when the capture goes to another window or, with a null lParam, to
        // none.
        if (reinterpret_cast<HWND>(lParam) != h) CaptureLost(h, s);
        return 0;
    case WM_RBUTTONUP: {
        NMHDR nm{};
        // The message goes on to DefWindowProc, which produces WM_CONTEXTMENU from it.
        NotifyParent(h, &nm, NM_RCLICK);
        break;
    }
    default:
        break;
    }
    return DefWindowProc(h, msg, wParam, lParam);
}

// Without CS_DBLCLKS the system would send a second WM_LBUTTONDOWN instead of the WM_LBUTTONDBLCLK
// that ButtonDown is told about.
winsys::SystemClassRegistrar g_header({WC_HEADERA, HeaderProc, CS_DBLCLKS, 0, IDC_ARROW, nullptr});

}  // namespace
