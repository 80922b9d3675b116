// The class library's bar controls and image lists: CScrollBar, CImageList,
// CSliderCtrl, CProgressCtrl, CSpinButtonCtrl and CToolTipCtrl, thin
// classes over the window system's controls.
#pragma once

#include "mfc/afxwin.h"
#include "win/commctrl.h"

// ---------------------------------------------------------------- scroll bar

class CScrollBar : public CWnd {
public:
    // The methods below send messages to m_hWnd, so the window must exist before they are of use.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetScrollPos() const { return static_cast<int>(::SendMessage(m_hWnd, SBM_GETPOS, 0, 0)); }
    // The result is the position before the change, as SBM_SETPOS reports it.
    int SetScrollPos(int pos, BOOL redraw = TRUE) {
        return static_cast<int>(::SendMessage(m_hWnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    }
    void GetScrollRange(int* minPos, int* maxPos) const {
        ::SendMessage(m_hWnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
    }
    // Redrawing is chosen by the message itself, since both parameters are taken by the limits.
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE) {
        ::SendMessage(m_hWnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
    }
    // SB_CTL says that m_hWnd is itself the scroll bar, not a window with bars along its edges.
    void ShowScrollBar(BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, show); }
    BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, arrows); }
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL);
    int GetScrollLimit();
};

// ---------------------------------------------------------------- image list

class CImageList {
public:
    // The destructor destroys whatever list is held here, so a handle must not be left in two
    // owning objects.
    HIMAGELIST m_hImageList = nullptr;

    CImageList() = default;
    // A copy would hold the same handle, and the list would then be destroyed twice.
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    virtual ~CImageList();  // destroys the attached list

    // Lets the object be passed straight to the ImageList functions. Ownership stays here, so the
    // handle is good only while this object keeps its list.
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    // The object attached to a list, or a temporary one that lives until
    // DeleteTempMap (the message loop calls it when idle) and never destroys it.
    static CImageList* FromHandle(HIMAGELIST list);
    static CImageList* FromHandlePermanent(HIMAGELIST list);
    static void DeleteTempMap();
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    BOOL DeleteImageList();

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // A bitmap resource cut into images cx wide; CLR_NONE for no mask colour.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    BOOL Create(LPCSTR bitmapName, int cx, int grow, COLORREF mask);
    // One image made of a's image ia with b's image ib over it at (dx, dy).
    BOOL Create(CImageList& a, int ia, CImageList& b, int ib, int dx, int dy);
    // A copy of another list.
    BOOL Create(CImageList* source);

    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    BOOL SetImageCount(UINT count) { return ImageList_SetImageCount(m_hImageList, count); }
    // Returns the previous background colour; CLR_NONE makes the images draw transparently through
    // their masks.
    COLORREF SetBkColor(COLORREF bk) { return ImageList_SetBkColor(m_hImageList, bk); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
    BOOL GetImageInfo(int index, IMAGEINFO* info) const { return ImageList_GetImageInfo(m_hImageList, index, info); }
    int Add(CBitmap* image, CBitmap* mask);
    int Add(CBitmap* image, COLORREF mask);
    // Returns the new image's index, or -1 on failure. The list copies the icon's picture, so the
    // caller still owns the icon.
    int Add(HICON icon) { return ImageList_AddIcon(m_hImageList, icon); }
    // Images after the removed one move down by one, so indexes kept elsewhere must be adjusted.
    // An index of -1 removes all images.
    BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
    BOOL Replace(int index, CBitmap* image, CBitmap* mask);
    // An index of -1 appends the icon instead of replacing an image; the result is the index used,
    // or -1 on failure.
    int Replace(int index, HICON icon) { return ImageList_ReplaceIcon(m_hImageList, index, icon); }
    // Makes a new icon that the caller must free with DestroyIcon.
    HICON ExtractIcon(int index) { return ImageList_GetIcon(m_hImageList, index, ILD_NORMAL); }
    BOOL Draw(CDC* dc, int index, POINT pt, UINT style);
    // Overlay numbers start at 1, and an image is drawn with one by putting INDEXTOOVERLAYMASK of
    // that number in the draw style.
    BOOL SetOverlayImage(int image, int overlay) { return ImageList_SetOverlayImage(m_hImageList, image, overlay); }

    // The drag image.
    BOOL BeginDrag(int image, CPoint hotSpot) { return ImageList_BeginDrag(m_hImageList, image, hotSpot.x, hotSpot.y); }
    // Combines the given image, such as a cursor, with the drag image already begun, so it belongs
    // after BeginDrag.
    BOOL SetDragCursorImage(int drag, CPoint hotSpot) {
        return ImageList_SetDragCursorImage(m_hImageList, drag, hotSpot.x, hotSpot.y);
    }
    // There is one drag image at a time, held by the image list library and not by this object,
    // which is why the calls from here on are static. The usual order is BeginDrag, DragEnter,
    // DragMove for each mouse move, DragLeave, EndDrag.
    static void EndDrag() { ImageList_EndDrag(); }
    // The point is relative to the upper left corner of the window given to DragEnter, borders and
    // caption included, not to its client area.
    static BOOL DragMove(CPoint pt) { return ImageList_DragMove(pt.x, pt.y); }
    // Locks the window against updates while the image is shown, so DragLeave must be called with
    // the same window. Null stands for the whole screen, with points in screen coordinates.
    static BOOL DragEnter(CWnd* lock, CPoint pt) {
        return ImageList_DragEnter(lock ? lock->m_hWnd : nullptr, pt.x, pt.y);
    }
    static BOOL DragLeave(CWnd* lock) { return ImageList_DragLeave(lock ? lock->m_hWnd : nullptr); }
    // Hides the image without unlocking the window, for example to repaint a drop target under it
    // before showing it again.
    static BOOL DragShowNolock(BOOL show) { return ImageList_DragShowNolock(show); }
    // The object returned may be a temporary one, so don't keep the pointer past the next idle
    // time. The list belongs to the drag operation.
    static CImageList* GetDragImage(LPPOINT pt, LPPOINT hotSpot) {
        return FromHandle(ImageList_GetDragImage(pt, hotSpot));
    }
};

// ---------------------------------------------------------------- tooltips

class CToolTipCtrl : public CWnd {
public:
    // A popup tooltip owned by `parent` (TTS_ALWAYSTIP, TTS_NOPREFIX as asked).
    BOOL Create(CWnd* parent, DWORD style = 0);
    void Activate(BOOL activate) { ::SendMessage(m_hWnd, TTM_ACTIVATE, activate, 0); }
    // Without a rectangle and id the tool is the whole window (its parent hears
    // TTN_NEEDTEXT); with them, that area of the window. Tools watch their window.
    BOOL AddTool(CWnd* wnd, LPCSTR text = LPSTR_TEXTCALLBACK, LPCRECT rect = nullptr, UINT_PTR id = 0);
    // Takes the text from a string resource instead of a pointer.
    BOOL AddTool(CWnd* wnd, UINT textId, LPCRECT rect = nullptr, UINT_PTR id = 0);
    // The window and id together name the tool, so they must be the pair given to AddTool; the
    // default id 0 matches the default there.
    void DelTool(CWnd* wnd, UINT_PTR id = 0);
    void GetText(CString& text, CWnd* wnd, UINT_PTR id = 0) const;
    BOOL GetToolInfo(TOOLINFOA* ti, CWnd* wnd, UINT_PTR id = 0) const;
    // The control finds the tool by the hwnd and uId in the structure, so those and cbSize must be
    // filled in first.
    void SetToolInfo(TOOLINFOA* ti) { ::SendMessage(m_hWnd, TTM_SETTOOLINFOA, 0, reinterpret_cast<LPARAM>(ti)); }
    void SetToolRect(CWnd* wnd, UINT_PTR id, LPCRECT rect);
    int GetToolCount() const { return static_cast<int>(::SendMessage(m_hWnd, TTM_GETTOOLCOUNT, 0, 0)); }
    BOOL HitTest(CWnd* wnd, CPoint pt, TOOLINFOA* ti) const;
    void RelayEvent(LPMSG msg) { ::SendMessage(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
    // TTDT_AUTOMATIC derives all three delays from this one, in milliseconds: 500 gives 500 before
    // the tip appears, 5000 for its stay and 100 between tools.
    void SetDelayTime(UINT delay) { ::SendMessage(m_hWnd, TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(delay, 0)); }
    // Sets one delay, chosen by a TTDT value. Only the low 16 bits of the time are sent, so 70000
    // would arrive as 4464.
    void SetDelayTime(DWORD which, int time) {
        ::SendMessage(m_hWnd, TTM_SETDELAYTIME, which, MAKELPARAM(static_cast<WORD>(time), 0));
    }
    int GetDelayTime(DWORD which) const { return static_cast<int>(::SendMessage(m_hWnd, TTM_GETDELAYTIME, which, 0)); }
    void UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR id = 0);
    void UpdateTipText(UINT textId, CWnd* wnd, UINT_PTR id = 0);
    void SetTipBkColor(COLORREF c) { ::SendMessage(m_hWnd, TTM_SETTIPBKCOLOR, c, 0); }
    COLORREF GetTipBkColor() const { return static_cast<COLORREF>(::SendMessage(m_hWnd, TTM_GETTIPBKCOLOR, 0, 0)); }
    void SetTipTextColor(COLORREF c) { ::SendMessage(m_hWnd, TTM_SETTIPTEXTCOLOR, c, 0); }
    COLORREF GetTipTextColor() const { return static_cast<COLORREF>(::SendMessage(m_hWnd, TTM_GETTIPTEXTCOLOR, 0, 0)); }
    // Returns the previous width. Setting a width also allows a tip to break into several lines,
    // and -1 removes the limit.
    int SetMaxTipWidth(int width) { return static_cast<int>(::SendMessage(m_hWnd, TTM_SETMAXTIPWIDTH, 0, width)); }
    int GetMaxTipWidth() const { return static_cast<int>(::SendMessage(m_hWnd, TTM_GETMAXTIPWIDTH, 0, 0)); }
    // The rectangle holds four distances between text and border, not a position.
    void SetMargin(LPRECT r) { ::SendMessage(m_hWnd, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(r)); }
    void GetMargin(LPRECT r) const { ::SendMessage(m_hWnd, TTM_GETMARGIN, 0, reinterpret_cast<LPARAM>(r)); }
    void Pop() { ::SendMessage(m_hWnd, TTM_POP, 0, 0); }
    void Update() { ::SendMessage(m_hWnd, TTM_UPDATE, 0, 0); }

private:
    void Fill(TOOLINFOA* ti, CWnd* wnd, UINT_PTR id) const;
};

// ---------------------------------------------------------------- slider (trackbar)

class CSliderCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetLineSize() const { return static_cast<int>(Send(TBM_GETLINESIZE, 0, 0)); }
    // Returns the previous line size, the step taken for an arrow key; SetPageSize does the same
    // for Page Up, Page Down and clicks in the channel.
    int SetLineSize(int size) { return static_cast<int>(Send(TBM_SETLINESIZE, 0, size)); }
    int GetPageSize() const { return static_cast<int>(Send(TBM_GETPAGESIZE, 0, 0)); }
    int SetPageSize(int size) { return static_cast<int>(Send(TBM_SETPAGESIZE, 0, size)); }
    int GetRangeMax() const { return static_cast<int>(Send(TBM_GETRANGEMAX, 0, 0)); }
    int GetRangeMin() const { return static_cast<int>(Send(TBM_GETRANGEMIN, 0, 0)); }
    void GetRange(int& minPos, int& maxPos) const {
        minPos = GetRangeMin();
        maxPos = GetRangeMax();
    }
    void SetRangeMin(int minPos, BOOL redraw = FALSE) { Send(TBM_SETRANGEMIN, redraw, minPos); }
    void SetRangeMax(int maxPos, BOOL redraw = FALSE) { Send(TBM_SETRANGEMAX, redraw, maxPos); }
    // The lower limit goes first without a repaint, so the control draws at most once, when both
    // limits are in place.
    void SetRange(int minPos, int maxPos, BOOL redraw = FALSE) {
        Send(TBM_SETRANGEMIN, FALSE, minPos);
        Send(TBM_SETRANGEMAX, redraw, maxPos);
    }
    void GetSelection(int& minPos, int& maxPos) const {
        minPos = static_cast<int>(Send(TBM_GETSELSTART, 0, 0));
        maxPos = static_cast<int>(Send(TBM_GETSELEND, 0, 0));
    }
    // As in SetRange only the second message repaints, but here it does so always. The selection
    // shows only on a slider with the TBS_ENABLESELRANGE style.
    void SetSelection(int minPos, int maxPos) {
        Send(TBM_SETSELSTART, FALSE, minPos);
        Send(TBM_SETSELEND, TRUE, maxPos);
    }
    void ClearSel(BOOL redraw = FALSE) { Send(TBM_CLEARSEL, redraw, 0); }
    void GetChannelRect(LPRECT r) const { Send(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(r)); }
    void GetThumbRect(LPRECT r) const { Send(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(r)); }
    int GetPos() const { return static_cast<int>(Send(TBM_GETPOS, 0, 0)); }
    // TRUE makes the control redraw the thumb at the new position.
    void SetPos(int pos) { Send(TBM_SETPOS, TRUE, pos); }
    // Counts the marks at both ends of the range as well, which GetTicArray leaves out.
    UINT GetNumTics() const { return static_cast<UINT>(Send(TBM_GETNUMTICS, 0, 0)); }
    // The array belongs to the control: don't free it, and fetch it again after the tick marks
    // change.
    DWORD* GetTicArray() const { return reinterpret_cast<DWORD*>(Send(TBM_GETPTICS, 0, 0)); }
    // Returns the mark's position in range units, or -1 for an index without one; GetTicPos gives
    // the same mark in client pixels.
    int GetTic(int index) const { return static_cast<int>(Send(TBM_GETTIC, static_cast<WPARAM>(index), 0)); }
    int GetTicPos(int index) const { return static_cast<int>(Send(TBM_GETTICPOS, static_cast<WPARAM>(index), 0)); }
    BOOL SetTic(int pos) { return static_cast<BOOL>(Send(TBM_SETTIC, 0, pos)); }
    // Takes effect only on a slider with the TBS_AUTOTICKS style; a frequency of 5 marks every
    // fifth position.
    void SetTicFreq(int freq) { Send(TBM_SETTICFREQ, static_cast<WPARAM>(freq), 0); }
    void ClearTics(BOOL redraw = FALSE) { Send(TBM_CLEARTICS, redraw, 0); }
    // Returns the window that was the buddy before. For a vertical slider, left means above. A
    // null buddy is sent as a null handle.
    CWnd* SetBuddy(CWnd* buddy, BOOL left = TRUE) {
        return FromHandle(reinterpret_cast<HWND>(
            Send(TBM_SETBUDDY, left, reinterpret_cast<LPARAM>(buddy ? buddy->m_hWnd : nullptr))));
    }
    CWnd* GetBuddy(BOOL left = TRUE) const { return FromHandle(reinterpret_cast<HWND>(Send(TBM_GETBUDDY, left, 0))); }
    CToolTipCtrl* GetToolTips() const {
        return static_cast<CToolTipCtrl*>(FromHandle(reinterpret_cast<HWND>(Send(TBM_GETTOOLTIPS, 0, 0))));
    }
    void SetToolTips(CToolTipCtrl* tip) {
        Send(TBM_SETTOOLTIPS, reinterpret_cast<WPARAM>(tip ? tip->m_hWnd : nullptr), 0);
    }
    int SetTipSide(int side) { return static_cast<int>(Send(TBM_SETTIPSIDE, static_cast<WPARAM>(side), 0)); }

private:
    // Const, so that the getters can use it. SendMessage returns only after the control has
    // answered, so pointers to the caller's locals are fine as parameters.
    LRESULT Send(UINT msg, WPARAM w, LPARAM l) const { return ::SendMessage(m_hWnd, msg, w, l); }
};

// ---------------------------------------------------------------- progress bar

class CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Both limits share one parameter, lower in the low word and upper in the high word: 0 and 100
    // travel as 0x00640000. Larger limits need SetRange32.
    void SetRange(short lower, short upper) {
        ::SendMessage(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper)));
    }
    void SetRange32(int lower, int upper) { ::SendMessage(m_hWnd, PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    void GetRange(int& lower, int& upper) const {
        // Both limits come back through this structure, so the message's own result is ignored;
        // its TRUE only selects which limit that result would be. The zeros stand if the message
        // goes unanswered.
        PBRANGE r{0, 0};
        ::SendMessage(m_hWnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
        lower = r.iLow;
        upper = r.iHigh;
    }
    int GetPos() const { return static_cast<int>(::SendMessage(m_hWnd, PBM_GETPOS, 0, 0)); }
    // Returns the position before the move, as OffsetPos and StepIt do.
    int SetPos(int pos) { return static_cast<int>(::SendMessage(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(pos), 0)); }
    int OffsetPos(int delta) {
        return static_cast<int>(::SendMessage(m_hWnd, PBM_DELTAPOS, static_cast<WPARAM>(delta), 0));
    }
    // Sets the amount StepIt advances by and returns the previous one; a new progress bar uses 10.
    int SetStep(int step) { return static_cast<int>(::SendMessage(m_hWnd, PBM_SETSTEP, static_cast<WPARAM>(step), 0)); }
    int StepIt() { return static_cast<int>(::SendMessage(m_hWnd, PBM_STEPIT, 0, 0)); }
    // The colour goes in the last parameter, unlike the tooltip colours above, which go in the
    // first. Returns the previous colour.
    COLORREF SetBarColor(COLORREF c) { return static_cast<COLORREF>(::SendMessage(m_hWnd, PBM_SETBARCOLOR, 0, c)); }
    COLORREF SetBkColor(COLORREF c) { return static_cast<COLORREF>(::SendMessage(m_hWnd, PBM_SETBKCOLOR, 0, c)); }
};

// ---------------------------------------------------------------- spin button (up-down)

class CSpinButtonCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The array must hold at least count entries, each pairing a number of seconds the button is
    // held with the step used from then on.
    BOOL SetAccel(int count, UDACCEL* accel) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, UDM_SETACCEL, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(accel)));
    }
    // Fills at most count entries and returns a number of entries; with a count of 0 and a null
    // array it tells how many there are.
    UINT GetAccel(int count, UDACCEL* accel) const {
        return static_cast<UINT>(
            ::SendMessage(m_hWnd, UDM_GETACCEL, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(accel)));
    }
    // The base is 10 or 16. Returns the previous base, or 0 when the new one is refused.
    int SetBase(int base) { return static_cast<int>(::SendMessage(m_hWnd, UDM_SETBASE, static_cast<WPARAM>(base), 0)); }
    UINT GetBase() const { return static_cast<UINT>(::SendMessage(m_hWnd, UDM_GETBASE, 0, 0)); }
    CWnd* SetBuddy(CWnd* buddy) {
        return FromHandle(reinterpret_cast<HWND>(
            ::SendMessage(m_hWnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr), 0)));
    }
    CWnd* GetBuddy() const { return FromHandle(reinterpret_cast<HWND>(::SendMessage(m_hWnd, UDM_GETBUDDY, 0, 0))); }
    // The old position.
    int SetPos(int pos) {
        // The old position is in the low word, and the SHORT cast restores its sign: 0xFFFB
        // becomes -5, not 65531.
        return static_cast<SHORT>(LOWORD(
            static_cast<DWORD_PTR>(::SendMessage(m_hWnd, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(pos), 0)))));
    }
    // The position in the low word; the high word is nonzero when the buddy's text is no number.
    int GetPos() const { return static_cast<int>(::SendMessage(m_hWnd, UDM_GETPOS, 0, 0)); }
    // UDM_SETRANGE wants the upper limit in the low word, the reverse of the progress bar: -5 and
    // 100 travel as 0xFFFB0064. The WORD casts keep a negative limit from spilling into the other
    // half.
    void SetRange(int lower, int upper) {
        ::SendMessage(m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(upper), static_cast<WORD>(lower)));
    }
    // Each limit has a parameter of its own here, so they go in plain order and may exceed 16
    // bits.
    void SetRange32(int lower, int upper) { ::SendMessage(m_hWnd, UDM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    DWORD GetRange() const { return static_cast<DWORD>(::SendMessage(m_hWnd, UDM_GETRANGE, 0, 0)); }
    void GetRange(int& lower, int& upper) const {
        DWORD r = GetRange();
        // Undoes the packing of SetRange: 0xFFFB0064 gives a lower limit of -5 and an upper one of
        // 100. Without the SHORT casts, negative limits would come out as large positive numbers.
        lower = static_cast<SHORT>(HIWORD(r));
        upper = static_cast<SHORT>(LOWORD(r));
    }
    // The control writes through both addresses before SendMessage returns, so limits beyond 16
    // bits arrive whole.
    void GetRange32(int& lower, int& upper) const {
        ::SendMessage(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    }
};
