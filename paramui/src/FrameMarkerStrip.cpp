/*
 * Paints rows of frame markers, with a name column at the left and an animation time line beside
 * it, and lets the mouse select a row and switch its markers. Painting and clicking share one
 * geometry: FrameX turns a frame into a pixel, while FrameAt and RowAt turn a click back into a
 * frame and a row. A first press on a row selects it; a press on the selected row's time line
 * flips a flag in the rows reached through data, and the next paint shows it.
 */
#include "paramui/FrameMarkerStrip.h"

#include <algorithm>
#include <cstring>

#include "Qz2/QzAnimation.h"
#include "Qz2/QzClassTable.h"

namespace paramui {

namespace {

// Null for no data, an id of 0, an id that yields no object and an object of another class, so
// callers have one test to make.
QzAnimation* AnimationOf(const FrameMarkerData* data) {
    QzObject* o = data && data->animation ? QzGetObject(data->animation) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_ANIMATION) ? static_cast<QzAnimation*>(o) : nullptr;
}

void VLine(HDC dc, int x, int height, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x, 0, nullptr);
    LineTo(dc, x, height);
    // The pen must leave the device context before it is deleted: GDI does not free a selected
    // pen.
    SelectObject(dc, old);
    DeleteObject(pen);
}

}  // namespace

int FrameMarkerStrip::FrameSpan() const {
    QzAnimation* a = AnimationOf(data);
    // Rounds to the nearest frame: a length of 24.6 gives 25. A result of 0 means there is no time
    // line.
    return a ? static_cast<int>(a->GetLength() + 0.5f) : 0;
}

int FrameMarkerStrip::TimelineWidth() const {
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    // The extra pixel keeps the last frame visible: FrameX(span) comes to r.right - 1. The result
    // is negative when the strip is narrower than the name column.
    return r.right - (kNameWidth + 1);
}

int FrameMarkerStrip::FrameX(int frame) const {
    int span = FrameSpan();
    // Multiplies before dividing, as frame / span alone would truncate to 0. With 50 frames on 500
    // pixels, frame 7 lies 70 pixels into the time line.
    return span > 0 ? kNameWidth + frame * TimelineWidth() / span : kNameWidth;
}

int FrameMarkerStrip::FrameAt(int x) const {
    // No time line to click on: an animation of no length or a strip no
    // wider than its name column.
    int span = FrameSpan(), width = TimelineWidth();
    if (span <= 0 || width <= 0) return -1;
    // Adds half a frame's width so that a click goes to the nearest frame line. With 50 frames on
    // 500 pixels the half is 5: 66 pixels in gives 71 * 50 / 500 = 7, and 64 gives 6.
    return (width / (2 * span) + x - kNameWidth) * span / width;
}

int FrameMarkerStrip::RowAt(int y) const {
    // Negative y needs its own test, since division truncates toward zero and would put a point
    // just above the strip in row 0.
    if (!data || y < 0) return -1;
    int row = y / kRowHeight;
    return row < data->rowCount ? row : -1;
}

LRESULT FrameMarkerStrip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A strip made from a static keeps the static's class; it takes the
    // mouse (a static would let it through to the dialog).
    if (message == WM_NCHITTEST) return HTCLIENT;
    if (message == WM_GETDLGCODE) return 0;
    // The owner's editors placed on the strip report to the owner.
    if (message == WM_COMMAND) return ::SendMessage(::GetParent(m_hWnd), message, wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}

void FrameMarkerStrip::OnLButtonDown(UINT flags, CPoint point) {
    SetFocus();
    int row = RowAt(point.y);
    if (row >= 0) {
        if (row != selectedRow) {
            selectedRow = row;
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        } else if (point.x >= kNameWidth) {
            int frame = FrameAt(point.x);
            FrameMarkerRow& r = data->rows[row];
            // The time line may be longer than the row's flag array, so the frame is checked
            // against frameCount before it is used as an index.
            if (frame >= 0 && frame < r.frameCount && r.frameFlags) {
                r.frameFlags[frame] = r.frameFlags[frame] ? 0 : 1;
                Invalidate(FALSE);
            }
        }
    }
    CWnd::OnLButtonDown(flags, point);
}

void FrameMarkerStrip::OnLButtonDblClk(UINT flags, CPoint point) {
    int row = RowAt(point.y);
    if (row < 0) return;
    if (row != selectedRow) {
        selectedRow = row;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return;
    }
    if (point.x < kNameWidth) {
        // The permanent map holds just the windows that have a lasting CWnd object; any other
        // parent gives null and the edit is skipped. The rectangle is in the strip's client
        // coordinates.
        if (auto* owner = dynamic_cast<FrameMarkerOwner*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd))))
            owner->BeginRowNameEdit(row, RECT{0, kRowHeight * row, kNameWidth, kRowHeight * (row + 1)});
        CWnd::OnLButtonDblClk(flags, point);
    }
}

void FrameMarkerStrip::OnPaint() {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even without data, because they validate the window; otherwise
    // WM_PAINT would keep coming.
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (data) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        int w = std::max<int>(client.right, 1), h = std::max<int>(client.bottom, 1);
        HDC mem = CreateCompatibleDC(dc);
        // Made from the window's context: a new memory context holds a monochrome bitmap, and a
        // bitmap compatible with that would lose the colours.
        HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
        HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
        Draw(mem, w, h);
        BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
        SelectObject(mem, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(mem);
    }
    ::EndPaint(m_hWnd, &ps);
}

void FrameMarkerStrip::Draw(HDC dc, int width, int height) {
    HWND parent = ::GetParent(m_hWnd);
    HGDIOBJ oldFont = nullptr;
    if (HGDIOBJ font = parent ? reinterpret_cast<HGDIOBJ>(::SendMessage(parent, WM_GETFONT, 0, 0)) : nullptr)
        oldFont = SelectObject(dc, font);
    RECT all{0, 0, width, height};
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    FillRect(dc, &all, grey);
    DeleteObject(grey);
    SetBkMode(dc, TRANSPARENT);
    // Rows may have been removed since the selection was made, so an index past the end is dropped
    // before the band is drawn.
    if (selectedRow >= data->rowCount) selectedRow = -1;
    if (selectedRow >= 0) {
        RECT band{0, kRowHeight * selectedRow, width, kRowHeight * (selectedRow + 1)};
        HBRUSH light = CreateSolidBrush(RGB(172, 172, 172));
        FillRect(dc, &band, light);
        DeleteObject(light);
    }
    const int span = FrameSpan();
    QzAnimation* animation = AnimationOf(data);
    const int current = animation ? static_cast<int>(animation->GetFrame() + 0.5f) : 0;
    const bool timeline = span > 0;
    if (timeline)
        for (int f = 0; f <= span; ++f)
            VLine(dc, FrameX(f), height,
                  f % 10 == 0  ? RGB(0, 0, 0)
                  : f % 5 == 0 ? RGB(64, 64, 64)
                               : RGB(110, 110, 110));
    SetTextColor(dc, RGB(0, 0, 0));
    for (int r = 0; r < data->rowCount; ++r) {
        const FrameMarkerRow& row = data->rows[r];
        RECT cell{0, kRowHeight * r, kNameWidth, kRowHeight * (r + 1)};
        DrawText(dc, row.name, static_cast<int>(strnlen(row.name, sizeof row.name)), &cell,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (timeline && row.frameFlags)
            for (int f = 0; f < row.frameCount; ++f) {
                if (!row.frameFlags[f]) continue;
                int x = FrameX(f);
                HBRUSH fill = CreateSolidBrush(f == current ? RGB(128, 0, 0) : RGB(200, 200, 200));
                HGDIOBJ oldBrush = SelectObject(dc, fill);
                HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
                Ellipse(dc, x - 4, kRowHeight * r + 4, x + 4, kRowHeight * r + 12);
                SelectObject(dc, oldPen);
                SelectObject(dc, oldBrush);
                DeleteObject(fill);
            }
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, 0, kRowHeight * (r + 1), nullptr);
        LineTo(dc, width, kRowHeight * (r + 1));
        SelectObject(dc, oldPen);
    }
    // Drawn after the rows so that the current frame's line lies over the markers.
    if (timeline) VLine(dc, FrameX(current), height, RGB(128, 0, 0));
    if (oldFont) SelectObject(dc, oldFont);
}

}  // namespace paramui
