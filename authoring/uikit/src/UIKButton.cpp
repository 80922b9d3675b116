// Buttons: the wrapper and its button window.
#include "uikit/UIKButton.h"

#include "uikit/UIKApp.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKWindow.h"

namespace {

// Implements push, check, bitmap and tab buttons as two linked objects: a wrapper that owns the
// button window and holds the style, and the window itself, which asks the wrapper for that style
// while drawing and handling input. Mouse moves light the button and capture the mouse, a press
// flips the check state and on a lit tab runs a drag test, and the parent window hears of the
// outcome through messages. Hot-bitmap and tab buttons are painted here; the other styles are left
// to the MFC base class.
DWORD WindowStyleOf(int style) {
    switch (style) {
    case CUIK_BUTTON_PUSH:
        return BS_PUSHBUTTON;
    case CUIK_BUTTON_CHECK:
        return BS_PUSHLIKE | BS_AUTOCHECKBOX;
    case CUIK_BUTTON_BITMAPCHECK:
        return BS_PUSHLIKE | BS_BITMAP | BS_AUTOCHECKBOX;
    default:
        return BS_OWNERDRAW;
    }
}

// Going through UINT keeps a negative control id from being sign-extended where WPARAM is wider
// than int.
WPARAM CtrlIdOf(CWnd* w) { return static_cast<WPARAM>(static_cast<UINT>(w->GetDlgCtrlID())); }

// Serves both as the ground around a tab's shape and as the transparent colour of its drag image,
// so the two uses have to change together.
constexpr COLORREF kTabDark = 0x202020;

struct TabColors {
    COLORREF outline, body, text;
    // Pixels by which the tab's top edge is lowered; the dot and the top of the text move down by
    // half of it.
    int d;
};
// Indexed by the tab button state. State 0 is the lowered one, 4 pixels down; states 1 and 2
// differ only in outline and text colour.
const TabColors kTabStates[3] = {
    {0xA0A0A0, 0x505050, 0xE0E0E0, 4},
    {0xA0A0A0, 0x000000, 0xC8C8C8, 0},
    {0xFFFFFF, 0x000000, 0xFFFFFF, 0},
};

}  // namespace

// ---------------------------------------------------------------- CUIKButton

CUIKButton::CUIKButton(const CString& text, const RECT& rect, DWORD, CWnd* parent, UINT id, int style) : style_(style) {
    // The unnamed DWORD is ignored: the window style follows from the button style alone, which
    // must be set before Build reads it.
    Build(text, rect, parent, id);
}

CUIKButton::CUIKButton(const CString& text, const RECT& rect, DWORD, CUIKWindow* parent, UINT id, int style)
    : style_(style) {
    Build(text, rect, parent ? parent->GetWnd() : nullptr, id);
}

// The window object is linked to its wrapper before Create, since creation already sends messages
// whose handlers may ask for the style. A style outside the known range returns early: window_
// then exists without a handle, which is why the other methods test GetSafeHwnd before they touch
// it.
void CUIKButton::Build(const CString& text, const RECT& rect, CWnd* parent, UINT id) {
    SetClassID(UIK_CLASS_BUTTON);
    window_ = new CUIKWinButton;
    window_->SetOwnerButton(this);
    SetCuikControl(window_);
    if (style_ < 0 || style_ > CUIK_BUTTON_TAB) return;
    window_->Create(text, WS_CHILD | WS_VISIBLE | WindowStyleOf(style_), rect, parent, id);
    if (style_ == CUIK_BUTTON_TAB) window_->SetNotifyDoubleClick(TRUE);
}

CUIKButton::~CUIKButton() {
    // Destroying the window still sends messages. With the link cut first, Style() uses its
    // fallback instead of reaching into a wrapper that is going away.
    if (window_) window_->SetOwnerButton(nullptr);
    delete window_;
    window_ = nullptr;
}

int CUIKButton::LoadBitmaps(UINT up, UINT down, UINT focus, UINT disabled) {
    if (style_ != CUIK_BUTTON_BITMAP && style_ != CUIK_BUTTON_HOTBITMAP) return 0;
    // The qualified call picks the four-image loader of CBitmapButton; the window's own
    // LoadBitmaps only stores five ids for the hot-bitmap drawing.
    return window_->CBitmapButton::LoadBitmaps(up, down, focus, disabled);
}

int CUIKButton::LoadBitmaps(UINT normal, UINT hot, UINT checked, UINT checkedHot, UINT disabled) {
    if (style_ != CUIK_BUTTON_BITMAP && style_ != CUIK_BUTTON_HOTBITMAP) return 0;
    window_->LoadBitmaps(normal, hot, checked, checkedHot, disabled);
    return 1;
}

int CUIKButton::LoadBitmaps(const CUIKString& up, const CUIKString& down, const CUIKString& focus,
                            const CUIKString& disabled) {
    if (style_ != CUIK_BUTTON_BITMAP && style_ != CUIK_BUTTON_HOTBITMAP) return 0;
    return window_->CBitmapButton::LoadBitmaps(up.GetString(), down.GetString(), focus.GetString(),
                                               disabled.GetString());
}

int CUIKButton::LoadBitmap(UINT id) {
    CBitmap* b = GetUIBitmap(id);
    if (window_->GetSafeHwnd())
        window_->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(b ? b->GetSafeHandle() : nullptr));
    return 1;
}

int CUIKButton::LoadBitmap(const CUIKString&) {
    UIMessageBox("CUIKButton::LoadBitmap(CUIKString img) not implemented", "Warning", MB_OK);
    return 0;
}

// The new style is stored before the checks, so GetButtonStyle and the drawing follow it even when
// there is no window to restyle.
int CUIKButton::SetButtonStyle(int style) {
    style_ = style;
    if (style < CUIK_BUTTON_PUSH || style > CUIK_BUTTON_TAB || !window_->GetSafeHwnd()) return 1;
    DWORD s = window_->GetStyle();
    // The kinds used here differ only in bits 0, 1 and 3: 0 is a push button, 3 an automatic check
    // box, 0x0B owner-drawn. A tab turned into a check button goes from 0x0B to 0 and then to
    // 0x1003, which is BS_PUSHLIKE with BS_AUTOCHECKBOX, the same pair WindowStyleOf gives.
    switch (style) {
    case CUIK_BUTTON_PUSH:
        s &= ~0x0Bu;
        break;
    case CUIK_BUTTON_BITMAP:
    case CUIK_BUTTON_HOTBITMAP:
        s |= 0x0Bu;
        break;
    case CUIK_BUTTON_CHECK:
        s = (s & ~0x0Bu) | 0x1003u;
        break;
    case CUIK_BUTTON_BITMAPCHECK:
        // As for the check button, with 0x80 (BS_BITMAP) added.
        s = (s & ~0x0Bu) | 0x1083u;
        break;
    case CUIK_BUTTON_TAB:
        s |= 0x0Bu;
        window_->SetNotifyDoubleClick(TRUE);
        break;
    default:
        break;
    }
    ::SetWindowLong(window_->GetSafeHwnd(), GWL_STYLE, static_cast<LONG>(s));
    window_->ShowWindow(SW_SHOW);
    return 1;
}

int CUIKButton::Draw() {
    // Show would undo an earlier Hide, so a hidden button leaves first.
    if (IsHidden()) return 0;
    Show();
    if (window_->GetSafeHwnd()) window_->DrawButton(nullptr);
    return 0;
}

int CUIKButton::GetCheck() {
    // Windows keeps no check state for an owner-drawn button and answers 0 to BM_GETCHECK, so this
    // style asks the window object instead.
    if (style_ == CUIK_BUTTON_HOTBITMAP) return window_->GetCheck();
    return window_->GetSafeHwnd() ? static_cast<int>(window_->SendMessage(BM_GETCHECK, 0, 0)) : 0;
}

void CUIKButton::SetCheck(int check) {
    // A hot-bitmap button knows two states, so 5 becomes 1. Other styles get the value unchanged,
    // as a check box may also take 2, the indeterminate state.
    if (style_ == CUIK_BUTTON_HOTBITMAP) check = check ? 1 : 0;
    if (window_->GetSafeHwnd()) window_->SetCheck(check);
}

// Stores the state without repainting; the new colours show at the next drawing.
int CUIKButton::SetTabButtonState(int state) {
    int old = tabState_;
    tabState_ = state;
    return old;
}

CImageList* CUIKButton::CreateDragImage(POINT* pt) { return window_->CreateDragImage(pt); }

void CUIKButton::SetName(const CUIKString& text) {
    if (window_->GetSafeHwnd()) window_->SetWindowText(text);
}

int CUIKButton::SetParent(CWnd* parent) {
    if (window_->GetSafeHwnd()) window_->SetParent(parent);
    return 0;
}

void CUIKButton::Flash(COLORREF color, int duration, int period) {
    if (window_->GetSafeHwnd()) window_->Flash(color, duration, period);
}

void CUIKButton::Enable(BOOL enable) {
    if (window_->GetSafeHwnd()) window_->EnableWindow(enable);
}

// ---------------------------------------------------------------- CUIKWinButton

CUIKWinButton::CUIKWinButton() { SetWnd(this); }

CUIKWinButton::~CUIKWinButton() {
    // The window has to go while this is still a CUIKWinButton. Once the base destructors run,
    // messages no longer reach the handlers of this class, and OnDestroy could not stop the flash
    // timer.
    if (::IsWindow(m_hWnd)) {
        if (::GetCapture() == m_hWnd) ::ReleaseCapture();
        DestroyWindow();
    }
}

void CUIKWinButton::SetOwnerButton(CUIKButton* owner) {
    owner_ = owner;
    // A window without an owner must not keep the mouse. The handle is tested first because
    // GetCapture answers null when nobody holds the mouse, which would equal a null m_hWnd.
    if (!owner && m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
}

int CUIKWinButton::Style() const { return owner_ ? owner_->GetButtonStyle() : CUIK_BUTTON_HOTBITMAP; }

// The order is the index DrawHotBitmap computes: hot adds 1, checked adds 2, and disabled is 4.
// Only the ids are kept; the bitmaps are fetched at each drawing.
void CUIKWinButton::LoadBitmaps(UINT normal, UINT hot, UINT checked, UINT checkedHot, UINT disabled) {
    bitmaps_[0] = normal;
    bitmaps_[1] = hot;
    bitmaps_[2] = checked;
    bitmaps_[3] = checkedHot;
    bitmaps_[4] = disabled;
}

int CUIKWinButton::SetCheck(int state) {
    if (m_hWnd) SendMessage(BM_SETCHECK, static_cast<WPARAM>(state), 0);
    // Own copy of the state, which the hot-bitmap drawing reads. The light is put out with it and
    // returns at the next mouse move over the button.
    check_ = state;
    hot_ = FALSE;
    DrawItem(nullptr);
    return 1;
}

void CUIKWinButton::FlipCheck() { check_ = check_ ? 0 : 1; }

void CUIKWinButton::SetFontIndex(int index) {
    if (CFont* font = GetUIFont(index)) CWnd::SetFont(font, TRUE);
}

void CUIKWinButton::Flash(COLORREF color, int duration, int period) {
    if (!flashTimer_) flashTimer_ = SetTimer(kUIKFlashTimer, static_cast<UINT>(period));
    flashColor_ = color;
    flashPeriod_ = period;
    flashRemaining_ = duration;
}

void CUIKWinButton::OnFlashTimer() {
    // The duration is counted down by one period per tick. With 1000 and 300 the ticks leave 700,
    // 400, 100 and -200: the frame goes on, off and on, and the fourth tick stops the timer and
    // forces the frame off so that none stays behind.
    flashRemaining_ -= flashPeriod_;
    if (flashRemaining_ < 0) {
        KillTimer(kUIKFlashTimer);
        flashTimer_ = 0;
        flashOn_ = FALSE;
    } else {
        flashOn_ = !flashOn_;
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---- drawing

void CUIKWinButton::DrawItem(LPDRAWITEMSTRUCT dis) {
    switch (Style()) {
    case CUIK_BUTTON_HOTBITMAP:
        DrawHotBitmap(dis);
        break;
    case CUIK_BUTTON_TAB:
        DrawTab(dis);
        break;
    default:
        // The base class needs a real draw structure, so the direct calls with null paint nothing
        // for these styles.
        if (dis) CBitmapButton::DrawItem(dis);
        break;
    }
}

void CUIKWinButton::DrawHotBitmap(LPDRAWITEMSTRUCT dis) {
    if (!m_hWnd) return;
    CDC* own = nullptr;
    // With no draw structure the button paints at once through a DC of its own, which has to be
    // released at the end; a DC that came with the structure belongs to the sender.
    CDC* dc = dis ? CDC::FromHandle(dis->hDC) : (own = GetDC());
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return;
    }
    // Checked and hot gives 3, checked alone 2, hot alone 1. A disabled window overrides them all
    // with 4.
    int state = hot_ ? (check_ ? 3 : 1) : (check_ ? 2 : 0);
    if (!IsWindowEnabled()) state = 4;
    UINT id = bitmaps_[state];
    CRect client;
    GetClientRect(&client);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap canvas;
    // Made compatible with the target DC and not with mem, since a new memory DC holds a
    // monochrome bitmap and would yield a canvas without colour.
    canvas.CreateCompatibleBitmap(dc, client.Width(), client.Height());
    CBitmap* oldCanvas = mem.SelectObject(&canvas);
    if (CBitmap* b = id ? GetUIBitmap(id) : nullptr) {
        BITMAP bm{};
        b->GetBitmap(&bm);
        mem.DrawState(CPoint(0, 0), CSize(bm.bmWidth, bm.bmHeight), b, DST_BITMAP | DSS_NORMAL);
    }
    if (flashOn_) {
        CBrush flash(flashColor_);
        mem.FrameRect(&client, &flash);
    }
    dc->BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    // The canvas is destroyed before mem, and GDI does not delete a bitmap that is still selected
    // into a DC.
    if (oldCanvas) mem.SelectObject(oldCanvas);
    // The bitmap leaves the cache after every drawing.
    if (id) ReleaseUIBitmap(id);
    if (own) ReleaseDC(own);
}

void CUIKWinButton::DrawTab(LPDRAWITEMSTRUCT dis) {
    if (!m_hWnd) return;
    CDC* own = nullptr;
    CDC* dc = dis ? CDC::FromHandle(dis->hDC) : (own = GetDC());
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return;
    }
    CRect r;
    if (dis)
        r = dis->rcItem;
    else
        GetClientRect(&r);
    int state = owner_ ? owner_->GetTabButtonState() : 0;
    // States other than 0, 1 and 2 draw as state 0.
    const TabColors& c = kTabStates[state >= 0 && state <= 2 ? state : 0];
    const int T = r.top, R = r.right, B = r.bottom, d = c.d;
    // The right edge of the tab slants at 45 degrees, so the triangle beside it is filled first.
    // For a tab 100 by 20 with d = 4 the edge runs from (81, 4) to (96, 19), and this fill covers
    // x from 81 to 99.
    dc->FillSolidRect(CRect(R - B + 1, T, R, B), kTabDark);
    CPen pen(PS_SOLID, 1, c.outline);
    CBrush body(c.body), dark(kTabDark);
    CPen* oldPen = dc->SelectObject(&pen);
    if (!oldPen) PrintStatus("SelectObject, CUIKWinButton::DrawItem", 1);
    CBrush* oldBrush = dc->SelectObject(&body);
    if (!oldBrush) PrintStatus("SelectObject, CUIKWinButton::DrawItem 2", 1);
    POINT shape[5] = {{5, d}, {R - B + 1, d}, {R - d, B - 1}, {5, B - 1}, {5, 0}};
    dc->Polygon(shape, 5);
    if (!dc->SelectObject(&dark)) PrintStatus("SelectObject, CUIKWinButton::DrawItem 3", 1);
    // Centred on x 5. The dark strip drawn last covers its left half, which leaves a half-round
    // notch in the tab's left edge.
    dc->Ellipse(0, B / 2 + d / 2 - 3, 10, B / 2 + d / 2 + 3);
    dc->SetBkColor(c.body);
    dc->SetTextColor(c.text);
    CFont* oldFont = nullptr;
    if (CFont* font = GetUIFont(0)) {
        oldFont = dc->SelectObject(font);
        if (!oldFont) PrintStatus("SelectObject, CUIKWinButton::DrawItem 4", 1);
    }
    CString text;
    GetWindowText(text);
    CSize extent = dc->GetTextExtent(text);
    int h = extent.cy;
    // With B = 20, a text height of 14 and d = 4 the text lies between y 5 and y 17, and it ends
    // where the slanted edge begins.
    CRect textRect(15, (B - h) / 2 + d / 2, R - B + T, B - (B - h) / 2);
    dc->DrawText(text, &textRect, DT_VCENTER);
    // Text too wide for its area gets three white pixels behind it as an ellipsis.
    if (extent.cx > textRect.Width())
        for (int dx : {2, 5, 8}) dc->SetPixel(textRect.right + dx, textRect.bottom - 3, RGB(255, 255, 255));
    if (d != 0) {
        // The fifth point of the shape pulls the left outline up to y 0; on a lowered tab the part
        // above the top edge is painted over again.
        dc->FillSolidRect(CRect(5, 0, R - B + 1, d), kTabDark);
        dc->FillSolidRect(CRect(R, B - 1, R + 1, B), kTabDark);
        dc->MoveTo(5, d);
        dc->LineTo(R - B + 1 - d, d);
    }
    dc->FillSolidRect(CRect(0, 0, 5, B), kTabDark);
    // The old objects go back before the local pen and brushes are destroyed, because GDI objects
    // cannot be deleted while selected.
    if (oldFont) dc->SelectObject(oldFont);
    if (oldBrush) dc->SelectObject(oldBrush);
    if (oldPen) dc->SelectObject(oldPen);
    if (own) ReleaseDC(own);
}

CImageList* CUIKWinButton::CreateDragImage(POINT* pt) {
    if (Style() != CUIK_BUTTON_TAB || !m_hWnd) return nullptr;
    CDC* dc = GetDC();
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return nullptr;
    }
    CRect client;
    GetClientRect(&client);
    CUIKAppServices* app = GetUIKApp();
    int depth = app ? app->GetScreenBitDepth() : 32;
    CBitmap image;
    // One pixel more on each side: the border stays in the dark colour that becomes transparent
    // below.
    image.CreateBitmap(client.Width() + 2, client.Height() + 2, 1, static_cast<UINT>(depth), nullptr);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(&image);
    if (!old) PrintStatus("SelectObject, CUIKWinButton::CreateDragImage", 1);
    mem.FillSolidRect(0, 0, client.Width() + 2, client.Height() + 2, kTabDark);
    // Copied from the window's own DC, so the image shows the tab as it is painted at this moment.
    mem.BitBlt(1, 1, client.Width(), client.Height(), dc, 0, 0, SRCCOPY);
    // The bitmap must be out of the DC before the image list can take it.
    if (old) mem.SelectObject(old);
    ReleaseDC(dc);
    // The list passes to the caller, who has to delete it.
    auto* list = new CImageList;
    list->Create(client.Width() + 2, client.Height() + 2, ILC_COLOR16 | ILC_MASK, 1, 1);
    list->Add(&image, kTabDark);
    // The press point in client coordinates, as OnPress stored it when the drag began.
    if (pt) *pt = dragStart_;
    return list;
}

// ---- input

void CUIKWinButton::OnMouseMove(UINT flags, CPoint point) {
    bool left = (flags & MK_LBUTTON) != 0;
    if (!left) dragging_ = FALSE;
    bool captured = ::GetCapture() == m_hWnd;
    if (Style() == CUIK_BUTTON_TAB && captured) {
        ::ReleaseCapture();
        return;
    }
    // The button was pressed elsewhere and dragged over this one, so it must not light up or take
    // the mouse.
    if (!captured && left) return;  // another window's press
    CRect client;
    GetClientRect(&client);
    // While the mouse is captured, positions outside the window arrive too. In a client area 100
    // wide, x = 99 is still inside and x = 100 is out.
    bool out = point.x < 0 || point.y < 0 || point.x >= client.Width() || point.y >= client.Height();
    bool redraw = false;
    // The mouse is captured on hovering so that the move which leaves the button is seen as well.
    // With the button held, leaving and re-entering each flip the check: a press turns 0 into 1,
    // dragging off gives 0, coming back gives 1.
    if (!hot_ && !out) {
        if (left && captured)
            FlipCheck();
        else if (!captured)
            SetCapture();
        hot_ = TRUE;
        redraw = true;
    } else if (hot_) {
        if (!captured) SetCapture();
        if (out) {
            hot_ = FALSE;
            if (left)
                FlipCheck();
            else
                ::ReleaseCapture();
        }
        redraw = true;
    } else {
        ::ReleaseCapture();
    }
    if (redraw && Style() == CUIK_BUTTON_HOTBITMAP) DrawItem(nullptr);
    Default();
}

bool CUIKWinButton::OnPress() {
    FlipCheck();
    // False tells WM_LBUTTONDOWN that no drag test ran, so the release is still to come through
    // the normal messages.
    if (Style() != CUIK_BUTTON_TAB || !hot_ || dragging_ || IsDragInProgress()) return false;
    CPoint press(GET_X_LPARAM(pressLParam_), GET_Y_LPARAM(pressLParam_));
    // The drag is measured from the press. A busy program reads the press
    // late, the cursor is then elsewhere already, and asking for it reads
    // the input that came since (the clicks into the view the tab is about
    // to show) before the tab has shown it.
    CPoint start = press;
    ::ClientToScreen(m_hWnd, &start);
    BOOL drag;
    {
        // DragDetect blocks until the mouse moves far enough or is released, and engine time
        // stands still meanwhile. The inner scope ends the pause before the parent is told
        // anything.
        TimePauseGuard guard;
        drag = ::DragDetect(m_hWnd, start);
    }
    HWND parent = ::GetParent(m_hWnd);
    if (drag) {
        // Set before the message below, because the parent may ask for CreateDragImage while
        // handling it.
        dragStart_ = press;
        dragging_ = TRUE;
        if (parent) ::SendMessage(parent, CUIKWM_BEGINDRAG, CtrlIdOf(this), 0);
        ::ReleaseCapture();
    } else if (parent) {
        ::SendMessage(parent, WM_COMMAND, CtrlIdOf(this), 0);
    }
    return true;
}

LRESULT CUIKWinButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Taken before any handling, since the messages sent below can change or destroy this window.
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    switch (message) {
    case WM_RBUTTONUP:
        if (parent) {
            NMHDR nm{m_hWnd, static_cast<UINT_PTR>(CtrlIdOf(this)), NM_RCLICK};
            ::SendMessage(parent, WM_NOTIFY, CtrlIdOf(this), reinterpret_cast<LPARAM>(&nm));
        }
        break;
    case CUIKWM_CTLCOLOR:
        return reinterpret_cast<LRESULT>(PrepareDC(reinterpret_cast<CDC*>(wParam)));
    case WM_LBUTTONDBLCLK:
        // A parent that wants double-clicks is told, and a tab stops there. Without that flag the
        // second click of a fast pair is handed on as a plain press, so that it counts like the
        // first.
        if (notifyDoubleClick_) {
            if (parent) ::SendMessage(parent, CUIKWM_DBLCLK, CtrlIdOf(this), 0);
            if (Style() == CUIK_BUTTON_TAB) return 0;
            break;
        }
        pressLParam_ = lParam;
        OnPress();
        return CBitmapButton::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
    case WM_TIMER:
        if (wParam == kUIKFlashTimer) {
            OnFlashTimer();
            return 0;
        }
        break;
    case WM_LBUTTONDOWN: {
        pressLParam_ = lParam;
        // The parent may destroy the window while it handles the click sent from here, hence the
        // new test of m_hWnd further down.
        const bool tested = OnPress();
        const LRESULT r = CBitmapButton::WindowProc(message, wParam, lParam);
        // A quick click on a tab: the drag test took the release, so the
        // button's own press would hold the mouse for a release that never
        // comes. The click was told already; the press ends here. A press
        // the tab was not lit for (the pointer came with it, as when a menu
        // passes on the click that closed it) had no drag test: its release
        // is still to come, and it is the button's own click. The release
        // is asked of the input taken so far: asking the device would read
        // the input that came since, and route it to the tab that still
        // holds the mouse (a busy program's double-click into the view the
        // tab just showed).
        if (Style() == CUIK_BUTTON_TAB && tested && m_hWnd && !dragging_ && ::GetKeyState(VK_LBUTTON) >= 0) {
            ::SendMessage(m_hWnd, BM_SETSTATE, FALSE, 0);
            if (::GetCapture() == m_hWnd) ::ReleaseCapture();
        }
        return r;
    }
    case WM_LBUTTONUP:
        // The parent hears of the release before the standard button code handles it.
        if (parent) ::SendMessage(parent, CUIKWM_CLICK, CtrlIdOf(this), 0);
        break;
    default:
        break;
    }
    return CBitmapButton::WindowProc(message, wParam, lParam);
}

void CUIKWinButton::OnDestroy() {
    if (flashTimer_) {
        KillTimer(kUIKFlashTimer);
        flashTimer_ = 0;
    }
    // Capture must not stay with a window that is going away.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    Default();
}

int CUIKWinButton::OnCreate(LPCREATESTRUCT cs) {
    if (CBitmapButton::OnCreate(cs) == -1) return -1;
    // Nothing is on screen yet during creation, so no redraw is asked for.
    if (CFont* font = GetUIFont(0)) CWnd::SetFont(font, FALSE);
    return 0;
}

void CUIKWinButton::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
    if (ch == VK_DELETE) {
        if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, CUIKWM_DELETEKEY, CtrlIdOf(this), 0);
        // The Delete key ends here and does not reach the base class.
        return;
    }
    CBitmapButton::OnKeyDown(ch, repeat, flags);
}

void CUIKWinButton::OnChar(UINT ch, UINT repeat, UINT flags) {
    // A Tab character asks the parent to move on, backwards while Shift is down, and names this
    // button as the starting point.
    if (ch == '\t')
        if (HWND parent = ::GetParent(m_hWnd))
            ::SendMessage(parent, ::GetKeyState(VK_SHIFT) < 0 ? CUIKWM_TABPREV : CUIKWM_TABNEXT, CtrlIdOf(this),
                          reinterpret_cast<LPARAM>(this));
    CBitmapButton::OnChar(ch, repeat, flags);
}
