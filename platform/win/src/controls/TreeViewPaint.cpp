// Tree view drawing: the background, each row's dotted lines, button, state
// image, image and label, the owner's custom draw around them, and the drag
// image of an item.
#include <algorithm>

#include "ControlKit.h"
#include "StdControls.h"
#include "TreeView.h"

namespace winsys::tree {

namespace {

// Half sizes leave room for a centre pixel: a box from cx - 4 to an exclusive cx + 5 covers 4 + 1
// + 4 = 9 pixels.
constexpr int kButtonHalf = 4;  // buttons are 9 x 9
constexpr int kSignHalf = 2;    // the plus and minus are 5 pixels across

using ctl::FillSolid;

// LineTo leaves out its end point, so callers pass one past the last pixel: -2 to +3 around the
// centre draws 5 pixels. The old pen goes back first because a pen still selected into a DC must
// not be deleted.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// What a row shows, gathered before drawing: reading callback values may
// call the owner, so nothing is drawn until all of them are known.
struct RowData {
    std::string text;
    int image = 0;
    bool hasChildren = false;
};

}  // namespace

void Tree::EraseBackground(HDC dc) {
    RECT r{};
    GetClientRect(hwnd, &r);
    FillSolid(dc, r, BkColor());
}

// Built from the control's font on first use and then kept. While bold_ is set the same handle is
// returned, so a change of font_ reaches bold labels only once bold_ has been cleared.
HFONT Tree::BoldFont() {
    if (!bold_) {
        LOGFONT lf{};
        GetObject(ctl::ControlFont(font_), sizeof(lf), &lf);
        lf.lfWeight = FW_BOLD;
        bold_ = CreateFontIndirect(&lf);
    }
    return bold_;
}

// A negative textWidth means not yet measured. Callback text is measured on every call, since the
// owner may answer differently each time. Without a DC the result is 0 and nothing is cached, so
// the next call tries again.
int Tree::MeasureText(Item* it) {
    if (it->textWidth >= 0 && !it->textCallback) return it->textWidth;
    std::string text = TextOf(it);
    HDC dc = GetDC(hwnd);
    if (!dc) return 0;
    // Must pick the same font as drawing does, or bold labels would get too small a width.
    HGDIOBJ old = SelectObject(dc, (it->state & TVIS_BOLD) ? BoldFont() : ctl::ControlFont(font_));
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    it->textWidth = size.cx;
    return size.cx;
}

void Tree::Paint() {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    HFONT font = ctl::ControlFont(font_);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT client{};
    GetClientRect(hwnd, &client);
    NMTVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = client;
    LRESULT answer = Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW);
    // The owner may destroy the control while answering, hence the check of destroyed before any
    // member is used for drawing. The height test also guards the divisions below.
    if (!destroyed && !(answer & CDRF_SKIPDEFAULT) && itemHeight_ > 0) {
        const auto& rows = Rows();
        // first rounds down and last rounds up, with last exclusive. With a height of 16, top_ 10
        // and a dirty band from 20 to 50, first is 10 + 1 = 11 and last is 10 + 65 / 16 = 14, so
        // rows 11 to 13 are drawn.
        int first = top_ + std::max(0, static_cast<int>(ps.rcPaint.top)) / itemHeight_;
        int last = top_ + (static_cast<int>(ps.rcPaint.bottom) + itemHeight_ - 1) / itemHeight_;
        // Handles are copied out because PaintRow can call the owner, who may change the tree; a
        // row index or item pointer kept across rows could then be stale.
        std::vector<HTREEITEM> shown;
        for (int row = first; row < last && static_cast<size_t>(row) < rows.size(); ++row)
            shown.push_back(rows[row]->handle);
        for (HTREEITEM h : shown) {
            Item* it = Find(h);
            if (!it || destroyed) break;
            // Called for its effect only, so that it->row is read after the row list has been
            // brought up to date. A negative row has no place on screen.
            Rows();
            if (it->row < 0) continue;
            PaintRow(dc, it, (answer & CDRF_NOTIFYITEMDRAW) != 0, font);
            // An owner answering a row's notification may have left its own font in the DC; the
            // next row must start from the control's font.
            SelectObject(dc, font);
        }
    }
    if (!destroyed && (answer & CDRF_NOTIFYPOSTPAINT)) {
        cd = NMTVCUSTOMDRAW{};
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        cd.nmcd.hdc = dc;
        cd.nmcd.rc = client;
        Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW);
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// Settles the colours, lets the owner change them, gathers the row's data, then draws from back to
// front. The item is looked up again by handle after each step that may reach the owner, because
// the old pointer may be gone by then.
void Tree::PaintRow(HDC dc, Item* it, bool notifyItem, HFONT font) {
    HTREEITEM h = it->handle;
    DWORD style = Style();
    bool selected = (it->state & TVIS_SELECTED) != 0;
    bool dropTarget = (it->state & TVIS_DROPHILITED) != 0;
    // While another item is the drop target, the selected one loses its highlight, so the target
    // stands out alone.
    bool otherDrop = Find(dropHilite) && !dropTarget;
    bool highlight = dropTarget || (selected && !otherDrop && (focused_ || (style & TVS_SHOWSELALWAYS)));
    COLORREF text = TextColor(), back = BkColor();
    // A drop target gets the full highlight colours even without focus. A selected item without
    // focus is lit only under TVS_SHOWSELALWAYS, and then in the button colours.
    if (highlight && (focused_ || dropTarget)) {
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        back = GetSysColor(COLOR_HIGHLIGHT);
    } else if (highlight) {
        text = GetSysColor(COLOR_BTNTEXT);
        back = GetSysColor(COLOR_BTNFACE);
    }
    RECT rowRect{0, (it->row - top_) * itemHeight_, 0, (it->row - top_ + 1) * itemHeight_};
    RECT client{};
    GetClientRect(hwnd, &client);
    rowRect.right = client.right;

    LRESULT answer = CDRF_DODEFAULT;
    if (notifyItem) {
        NMTVCUSTOMDRAW cd{};
        cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        cd.nmcd.hdc = dc;
        cd.nmcd.rc = rowRect;
        cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(h);
        // CDIS_SELECTED follows the visible highlight, not TVIS_SELECTED: a selected row shown
        // plain during a drop is reported as unselected.
        cd.nmcd.uItemState = (highlight ? CDIS_SELECTED : 0) | (h == caret && focused_ ? CDIS_FOCUS : 0);
        cd.nmcd.lItemlParam = it->param;
        cd.clrText = text;
        cd.clrTextBk = back;
        cd.iLevel = it->depth;
        answer = Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW);
        // The owner changes colours by writing into the structure, so they are read back even when
        // default drawing goes on.
        text = cd.clrText;
        back = cd.clrTextBk;
        // Nothing has been filled yet, so the whole row is left to the owner, and no post-paint
        // notification follows.
        if (answer & CDRF_SKIPDEFAULT) return;
    }
    if (!(it = Find(h))) return;
    RowData data;
    data.hasChildren = (style & TVS_HASBUTTONS) && HasChildren(it);
    if (!(it = Find(h))) return;
    // The image goes by the real selection state, not by the highlight.
    if (normalList_) data.image = ImageOf(it, (it->state & TVIS_SELECTED) != 0);
    if (!(it = Find(h))) return;
    data.text = TextOf(it);
    if (!(it = Find(h))) return;
    Rows();
    if (it->row < 0) return;
    Row r = RowOf(it);

    // The row gets the plain background; the highlight colour in back is used only behind the
    // label.
    FillSolid(dc, rowRect, BkColor());
    DrawLinesAndButton(dc, it, r, data.hasChildren);
    int cx = 0, cy = 0;
    // Bits 12 to 15 of the state hold the state image index: 0x2000 gives image 2. An icon lower
    // than the row is centred, so 16 pixels in a row of 20 start 2 pixels down.
    if (r.stateRight > r.stateLeft && ImageList_GetIconSize(stateList_, &cx, &cy))
        ImageList_Draw(stateList_, static_cast<int>((it->state & TVIS_STATEIMAGEMASK) >> 12), dc, r.stateLeft,
                       r.top + (itemHeight_ - cy) / 2, ILD_NORMAL);
    if (r.imageRight > r.imageLeft && data.image >= 0 && ImageList_GetIconSize(normalList_, &cx, &cy)) {
        UINT drawStyle = ILD_NORMAL | INDEXTOOVERLAYMASK((it->state & TVIS_OVERLAYMASK) >> 8);
        if (it->state & (TVIS_CUT | TVIS_DROPHILITED)) drawStyle |= ILD_SELECTED;
        ImageList_Draw(normalList_, data.image, dc, r.imageLeft, r.top + (itemHeight_ - cy) / 2, drawStyle);
    }
    // With CDRF_NEWFONT the owner has already selected its font into the DC, so that one is picked
    // up from there and wins over bold.
    HFONT labelFont = (answer & CDRF_NEWFONT)   ? static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT))
                      : (it->state & TVIS_BOLD) ? BoldFont()
                                                : font;
    DrawLabel(dc, r, data.text, text, back, labelFont);
    // Has to follow DrawLabel, which sets r.labelRight to the width of the text as drawn.
    if (h == caret && focused_ && !Find(dropHilite)) {
        RECT focus{r.labelLeft, r.top, r.labelRight, r.bottom};
        DrawFocusRect(dc, &focus);
    }
    if (notifyItem && (answer & CDRF_NOTIFYPOSTPAINT)) {
        NMTVCUSTOMDRAW cd{};
        cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
        cd.nmcd.hdc = dc;
        cd.nmcd.rc = rowRect;
        cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(h);
        cd.nmcd.lItemlParam = it->param;
        cd.clrText = text;
        cd.clrTextBk = back;
        cd.iLevel = it->depth;
        Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW);
    }
}

// Measures with the font really used, which may be the owner's, and writes the resulting right
// edge back into r for the focus rectangle. A label at 40 with 30 pixels of text and a padding of
// 3 would end at 76.
void Tree::DrawLabel(HDC dc, Row& r, const std::string& label, COLORREF text, COLORREF back, HFONT font) {
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32(dc, label.c_str(), static_cast<int>(label.size()), &size);
    r.labelRight = r.labelLeft + size.cx + 2 * kLabelPadding;
    RECT box{r.labelLeft, r.top, r.labelRight, r.bottom};
    // CLR_NONE leaves the row's background showing behind the text.
    if (back != CLR_NONE) FillSolid(dc, box, back);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    RECT inner{box.left + kLabelPadding, box.top, box.right - kLabelPadding, box.bottom};
    DrawText(dc, label.c_str(), static_cast<int>(label.size()), &inner,
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    SelectObject(dc, old);
}

// Dotted lines keep one pattern over the whole content, whatever the scroll
// position, so that the dots of neighbouring rows line up.
void Tree::DrawLinesAndButton(HDC dc, Item* it, const Row& r, bool hasChildren) {
    if (r.slots <= 0) return;
    DWORD style = Style();
    int cx = r.slotLeft + indent_ / 2;
    int cy = r.top + itemHeight_ / 2;
    int originY = top_ * itemHeight_;
    COLORREF lineColor = LineColor();
    auto dot = [&](int x, int y) {
        // Parity is taken in content coordinates. With rows of 17 pixels, row 1 starts at y 17
        // when top_ is 0 and at y 0 when top_ is 1; both give 17, so its dots stay the same.
        if (((x + xOffset_ + y + originY) & 1) == 0) SetPixelV(dc, x, y, lineColor);
    };
    auto vertical = [&](int x, int y0, int y1) {
        for (int y = y0; y < y1; ++y) dot(x, y);
    };
    if (style & TVS_HASLINES) {
        for (int x = cx; x < r.slotLeft + indent_; ++x) dot(x, cy);
        // The upper half joins a previous sibling or a parent, so the very first top-level item
        // has none. The lower half is drawn only when a sibling follows.
        if (it->prev || it->parent != &root_) vertical(cx, r.top, cy);
        if (it->next) vertical(cx, cy, r.bottom);
        // Walks up the ancestors, one column to the left each time, and draws a full-height line
        // where an ancestor has a later sibling. With slotLeft 40, indent 20 and 3 slots, the
        // parent's line is at x 30 and the grandparent's at x 10.
        int slot = r.slots - 2;
        for (Item* a = it->parent; a && a != &root_ && slot >= 0; a = a->parent, --slot)
            if (a->next) vertical(r.slotLeft - (r.slots - 1 - slot) * indent_ + indent_ / 2, r.top, r.bottom);
    }
    // Drawn after the lines so that the box covers the dots crossing it.
    if (hasChildren) {
        RECT box{cx - kButtonHalf, cy - kButtonHalf, cx + kButtonHalf + 1, cy + kButtonHalf + 1};
        FillSolid(dc, box, BkColor());
        HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
        FrameRect(dc, &box, frame);
        DeleteObject(frame);
        COLORREF sign = GetSysColor(COLOR_WINDOWTEXT);
        Line(dc, cx - kSignHalf, cy, cx + kSignHalf + 1, cy, sign);
        // The upright stroke turns the minus into a plus, so expanded items go without it.
        if (!(it->state & TVIS_EXPANDED)) Line(dc, cx, cy - kSignHalf, cx, cy + kSignHalf + 1, sign);
    }
}

// Draws image and label into a bitmap and turns it into a one-image list with the background made
// transparent. The caller owns the returned list; null means no item, no normal image list or a
// failed creation.
HIMAGELIST Tree::CreateDragImage(HTREEITEM h) {
    Item* it = Find(h);
    if (!it || !normalList_) return nullptr;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(normalList_, &cx, &cy);
    std::string text = TextOf(it);
    if (!(it = Find(h))) return nullptr;
    int image = ImageOf(it, false);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HFONT font = (it->state & TVIS_BOLD) ? BoldFont() : ctl::ControlFont(font_);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    int width = cx + size.cx + 2 * kLabelPadding;
    int height = std::max(itemHeight_, cy);
    // Made from the screen DC because a new memory DC holds a monochrome bitmap, and one
    // compatible with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    COLORREF mask = BkColor();
    FillSolid(dc, RECT{0, 0, width, height}, mask);
    ImageList_Draw(normalList_, image, dc, 0, (height - cy) / 2, ILD_NORMAL);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, TextColor());
    RECT label{cx + kLabelPadding, 0, width, height};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &label,
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The bitmap must be out of the DC before the image list can read it.
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 1, 1);
    if (list && ImageList_AddMasked(list, bitmap, mask) < 0) {
        ImageList_Destroy(list);
        list = nullptr;
    }
    // The list keeps its own copy of the pixels, so the bitmap is deleted whether or not the add
    // succeeded.
    DeleteObject(bitmap);
    return list;
}

}  // namespace winsys::tree
