// The time axis of the time manager view: time to pixels, the cells, the
// scale buttons, pan and zoom modes with their cursors, the ruler's labels
// and the drawing of one time line's track.
#include <cstdio>
#include <list>

#include "Qz2/QzTimeLine.h"
#include "host/Host.h"
#include "setups/timemanager/TimeManager.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKWindow.h"

namespace {

// Looks the resource id up by position: kUICursorIds and theUICursors run in parallel, so entry i
// of one belongs to entry i of the other. An id that isn't among the 15 gives null, which the
// caller has to handle.
HCURSOR UICursor(UINT resource) {
    for (int i = 0; i < 15; ++i)
        if (kUICursorIds[i] == resource) return theUICursors[i];
    return nullptr;
}

// A pen and a brush selected for one figure and given back after it.
class Figure {
public:
    // Keeps what SelectObject hands back, because the destructor must put the same pen and brush
    // back into this context.
    Figure(HDC dc, COLORREF pen, COLORREF brush) : dc_(dc) {
        pen_ = ::CreatePen(PS_SOLID, 1, pen);
        brush_ = ::CreateSolidBrush(brush);
        oldPen_ = ::SelectObject(dc, pen_);
        oldBrush_ = ::SelectObject(dc, brush_);
    }
    // The old objects go back first, since GDI objects must not be deleted while they are selected
    // into a context.
    ~Figure() {
        ::SelectObject(dc_, oldPen_);
        ::SelectObject(dc_, oldBrush_);
        ::DeleteObject(pen_);
        ::DeleteObject(brush_);
    }
    // A copy would delete the same pen and brush twice.
    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ oldPen_, oldBrush_;
};

// FillRect leaves out the right and bottom edges, so a line one pixel wide is asked for as l to l
// + 1.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF colour) {
    RECT rect{l, t, r, b};
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

}  // namespace

// ---------------------------------------------------------------- labels

int FormatTrackTime(int ms, char* buffer, std::size_t size, float zoom) {
    if (!buffer || size == 0) return 0;
    // 83456 ms splits into m = 1, s = 23 and f = 456. The label then reads 1'23"456 below zoom 10,
    // 1min23s below 600 and 1min from there on.
    const int m = ms / 60000, r = ms % 60000, s = r / 1000, f = r % 1000;
    int n = 0;
    if (zoom < 10.0f)
        n = m ? std::snprintf(buffer, size, "%d'%d\"%d", m, s, f) : std::snprintf(buffer, size, "%d\"%d", s, f);
    else if (zoom < 600.0f)
        n = m ? std::snprintf(buffer, size, "%dmin%ds", m, s) : std::snprintf(buffer, size, "%ds", s);
    else
        n = std::snprintf(buffer, size, "%dmin", m);
    if (n < 0) return 0;
    // snprintf returns the length the full text would have had. A cut label therefore reports size
    // - 1, the characters really in the buffer, which is the count DrawTextA is given.
    return static_cast<std::size_t>(n) < size ? n : static_cast<int>(size - 1);
}

// ---------------------------------------------------------------- time axis

float TimeManagerView::PixelToTime(int contentX) const {
    // A cell of 26 pixels lasts baseCellDuration_ * zoom_ ms. With a base of 100 and zoom 1, pixel
    // 52 lies at 200 ms.
    return static_cast<float>(contentX * baseCellDuration_) * zoom_ / 26.0f;
}

// Rounds the time down to its cell's start and adds one cell for the end. With cells of 100 ms,
// 250 gives k = 2 and the range 200 to 300. Either pointer may be null when the caller needs just
// one bound.
void TimeManagerView::GetCellRange(float time, int* start, int* end) const {
    const float cell = static_cast<float>(baseCellDuration_) * zoom_;
    const int k = static_cast<int>(time / cell);
    const int s = static_cast<int>(static_cast<float>(k * baseCellDuration_) * zoom_);
    if (start) *start = s;
    if (end) *end = static_cast<int>(static_cast<float>(s) + cell);
}

void TimeManagerView::SetTimeScale(UINT command) {
    // The three scale buttons work as a radio group; one that reports a negative state is passed
    // over.
    for (UINT id : {kTimeScaleSeconds, kTimeScaleMinutes, kTimeScaleMilliseconds})
        if (IsButtonChecked(id) >= 0) CheckButton(id, id == command ? 1 : 0);
    const float zoom = command == kTimeScaleSeconds ? 10.0f : command == kTimeScaleMinutes ? 600.0f : 1.0f;
    const int divisor = static_cast<int>(zoom);
    // Rescales the scroll offset so that the same time stays at the left edge: offset 2600 at zoom
    // 1 becomes 260 at zoom 10. This needs the old zoom_, so the member is assigned afterwards.
    if (track_.GetSafeHwnd())
        track_.SetSubItemHOffset(static_cast<int>(static_cast<float>(track_.GetSubItemHOffset() / divisor) * zoom_));
    zoom_ = zoom;
    Redraw();
}

void TimeManagerView::UpdateCursor() {
    // Mode 1 is pan and mode 2 is zoom. SetCursor with null would hide the pointer, hence the two
    // fallbacks down to the system arrow.
    HCURSOR cursor = mouseMode_ == 1 ? UICursor(357) : mouseMode_ == 2 ? UICursor(352) : nullptr;
    ::SetCursor(cursor ? cursor : theArrowCursor ? theArrowCursor : ::LoadCursor(nullptr, IDC_ARROW));
}

// ---------------------------------------------------------------- track

void DrawTimeLineTrack(ZelkTrackCtrl* track, int item, int subItem, CDC* cdc, RECT area, void* data) {
    auto* view = static_cast<TimeManagerView*>(data);
    if (!view || !track || !cdc) return;
    HDC dc = cdc->GetSafeHdc();
    const int l = area.left, t = area.top, r = area.right, b = area.bottom;
    const float zoom = view->GetZoom();
    const int h = track->GetSubItemHOffset();
    // Milliseconds per cell, 100 at zoom 1. Zero would stop the cells from advancing in time and
    // would divide by zero in the trace line below.
    const int D = static_cast<int>(100.0f * zoom);
    if (D <= 0) return;
    // The first visible cell and the part of it scrolled out on the left. With 26-pixel cells,
    // offset 60 gives first = 2 and phase = 8, so drawing begins 8 pixels left of the area.
    const int first = h / kTimeCellWidth, phase = h % kTimeCellWidth;
    TimeLine* line = view->ResolveTimeLine(item, subItem);
    HGDIOBJ oldFont = nullptr;
    if (CFont* font = GetUIFont(0)) oldFont = ::SelectObject(dc, font->GetSafeHandle());
    Fill(dc, l, t, r, t + 1, GetUIColor(7));
    Fill(dc, l, t + 1, r, t + 13, RGB(220, 220, 220));
    Fill(dc, l, t + 13, r, t + 14, GetUIColor(5));
    Fill(dc, l, t + 14, r, b, GetUIColor(1));
    int x = l - phase;
    const int cells = (r - l) / kTimeCellWidth + 1;
    // A is the cell's absolute time and serves the event queries; T is the time shown on the
    // ruler, which events can set back to zero.
    int A = first * D, T = first * D;
    const bool current = line && line == view->GetCurrentTimeLine();
    const int drop = view->GetDropTime();
    std::list<TimeEvent*> events;
    char label[64];
    for (int i = 0; i < cells; ++i, x += kTimeCellWidth, A += D, T += D) {
        // Parity counts from the start of the track, not from the left edge, so lines and labels
        // stay with their cells while scrolling.
        const bool even = ((first + i) % 2) == 0;
        if (even)
            Fill(dc, x, t + 1, x + 1, b, RGB(100, 100, 100));
        else
            Fill(dc, x, t + 13, x + 1, b, RGB(150, 150, 150));
        if (even) {
            ::SetBkColor(dc, RGB(220, 220, 220));
            const int n = FormatTrackTime(T, label, sizeof label, zoom);
            // A label is wider than one cell, so it takes the space of two and stands in even
            // cells only.
            RECT text{x + 2, t + 1, x + 52, b};
            ::DrawTextA(dc, label, n, &text, DT_SINGLELINE);
        }
        // Without a time line the ruler and grid are still drawn.
        if (!line) continue;
        const int n = line->GetEventsInRange(static_cast<float>(A), static_cast<float>(A + D), events);
        // Marks the cell a dragged event would land in. It turns dark red when the cell is
        // occupied, because EndDragOnTrack moves an event only into an empty one. The half-open
        // test keeps a time on a border from marking two cells.
        if (current && drop >= 0 && !view->IsViewDragging() && A <= drop && drop < A + D)
            Fill(dc, x, t + 14, x + 26, b, n ? RGB(150, 0, 0) : RGB(150, 150, 150));
        const int ml = x + 5, mt = t + 16, mr = x + 21, mb = b - 2, mid = x + 13;
        if (n == 1) {
            TimeEvent* event = events.front();
            // Red for the selected event comes before white for the dragged one when they are the
            // same event.
            const COLORREF pen = !view->IsViewDragging() && event == view->GetCurrentEvent() ? RGB(255, 0, 0)
                                 : event == view->GetDraggedEvent()                          ? RGB(255, 255, 255)
                                                                                             : RGB(0, 0, 0);
            const int type = event->GetType();
            const COLORREF brush = type == QZTIMEEVENT_BLOCKINGSCRIPT || type == QZTIMEEVENT_ENDLOOP ? GetUIColor(2)
                                   : type == QZTIMEEVENT_DEACTIVATESCRIPT                            ? GetUIColor(3)
                                                                                                     : GetUIColor(1);
            Figure figure(dc, pen, brush);
            switch (type) {
            case QZTIMEEVENT_SCRIPT:
            case QZTIMEEVENT_BLOCKINGSCRIPT:
            case QZTIMEEVENT_DEACTIVATESCRIPT:
                ::Ellipse(dc, ml, mt, mr, mb);
                break;
            // Chord runs counterclockwise by default, so top to bottom gives the left half of the
            // ellipse; the end loop swaps the points and gets the right half.
            case QZTIMEEVENT_STARTLOOP:
                ::Chord(dc, ml, mt, mr, mb, mid, mt, mid, mb);
                break;
            case QZTIMEEVENT_ENDLOOP:
                ::Chord(dc, ml, mt, mr, mb, mid, mb, mid, mt);
                break;
            case QZTIMEEVENT_SYNCHRO:
                ::Rectangle(dc, ml, mt, mr, mb);
                break;
            default:
                break;
            }
            // The ruler counts again from a blocking event's cell.
            if (type == QZTIMEEVENT_STARTLOOP || type == QZTIMEEVENT_ENDLOOP || event->IsAnchor()) T = 0;
        } else if (n >= 2) {
            // Several events share one plain rectangle, and a single anchor among them is enough
            // to restart the ruler. The loop header then adds D, so the next cell is labelled one
            // cell duration, not zero.
            bool blocking = false;
            for (TimeEvent* e : events) blocking = blocking || e->IsAnchor();
            if (blocking) T = 0;
            HBRUSH brush = ::CreateSolidBrush(GetUIColor(3));
            HGDIOBJ old = ::SelectObject(dc, brush);
            ::Rectangle(dc, ml, mt, mr, mb);
            ::SelectObject(dc, old);
            ::DeleteObject(brush);
        }
    }
    if (line && GetHost()->IsTraceMode()) {
        // Pixels per millisecond. With 26-pixel cells of 100 ms this is 0.26, so 5000 ms lies 1300
        // pixels along the track before the scroll offset is taken off.
        const float perMs = static_cast<float>(kTimeCellWidth) / static_cast<float>(D);
        const int cx =
            static_cast<int>(static_cast<float>(l) + line->GetAbsoluteCurrentTime() * perMs - static_cast<float>(h));
        HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        HGDIOBJ old = ::SelectObject(dc, pen);
        ::MoveToEx(dc, cx, t, nullptr);
        ::LineTo(dc, cx, b);
        ::SelectObject(dc, old);
        ::DeleteObject(pen);
    }
    // The context belongs to the caller, so its font goes back if one was replaced.
    if (oldFont) ::SelectObject(dc, oldFont);
}
