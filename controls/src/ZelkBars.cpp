// Bars, the pager and rebar wrappers, and the view layout.
#include "controls/ZelkBars.h"

namespace {

// Draws the two bars and arranges them round a managed window. Both bar classes erase through this
// helper, which fills and frames the client area in the colours the bar carries as a ZelkControl.
// The view creates a bar the first time it is shown and afterwards only shows or hides it. Changes
// of visibility, size or managed window end in Layout, which works from the stored flags and
// sizes. The pager and rebar only wrap the creation of their common controls.
BOOL FillAndFrame(CWnd* wnd, const ZelkControl& colours, CDC* dc) {
    CRect client;
    wnd->GetClientRect(&client);
    dc->FillSolidRect(&client, colours.GetBackColor());
    CBrush border(colours.GetBorderColor());
    dc->FrameRect(&client, &border);
    return TRUE;
}

}  // namespace

// ---------------------------------------------------------------- bars

ZelkLeftBar::ZelkLeftBar() = default;
ZelkLeftBar::~ZelkLeftBar() = default;

// The style lacks WS_VISIBLE, so the bar stays hidden until ShowLeftBar calls ShowWindow. The
// class has no background brush, which leaves the painting to OnEraseBkgnd.
BOOL ZelkLeftBar::Create(const char* name, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(AfxRegisterWndClass(0), name, WS_CHILD, rect, parent, id);
}

BOOL ZelkLeftBar::OnEraseBkgnd(CDC* dc) { return FillAndFrame(this, *this, dc); }

ZelkToolBar::ZelkToolBar() = default;
ZelkToolBar::~ZelkToolBar() = default;

BOOL ZelkToolBar::Create(const char* name, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(AfxRegisterWndClass(0), name, WS_CHILD, rect, parent, id);
}

BOOL ZelkToolBar::OnEraseBkgnd(CDC* dc) { return FillAndFrame(this, *this, dc); }

ZelkPager::ZelkPager() = default;
ZelkPager::~ZelkPager() = default;

BOOL ZelkPager::Create(const char* name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                       CCreateContext* context) {
    return CWnd::Create(WC_PAGESCROLLER, name, style, rect, parent, id, context);
}

ZelkRebar::ZelkRebar() = default;
ZelkRebar::~ZelkRebar() = default;

BOOL ZelkRebar::Create(const char* name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                       CCreateContext* context) {
    // ORed into the caller's style, so a caller can add styles but cannot remove these.
    const DWORD always = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_VARHEIGHT | CCS_NODIVIDER;
    return CWnd::CreateEx(WS_EX_TOOLWINDOW, REBARCLASSNAME, name, style | always, rect, parent, id, context);
}

// ---------------------------------------------------------------- ZelkView

ZelkView::ZelkView() = default;

// The view owns the managed window as well as the bars: what is passed to SetManagedWnd must come
// from new and must not be deleted elsewhere.
ZelkView::~ZelkView() {
    delete m_leftBar;
    delete m_toolBar;
    delete m_managed;
}

void ZelkView::ShowLeftBar(int show) {
    if (show) {
        if (!m_leftBar) {
            m_leftBar = new ZelkLeftBar;
            // The empty rectangle is a placeholder; Layout below gives the bar its real place.
            m_leftBar->Create("ZelkLeftBar", CRect(0, 0, 0, 0), this, kBarId);
        }
        m_leftBar->ShowWindow(SW_SHOW);
        m_leftBarShown = true;
    } else {
        if (m_leftBar) m_leftBar->ShowWindow(SW_HIDE);
        m_leftBarShown = false;
    }
    Layout();
}

void ZelkView::ShowToolBar(int show) {
    if (show) {
        if (!m_toolBar) {
            m_toolBar = new ZelkToolBar;
            m_toolBar->Create("ZelkToolBar", CRect(0, 0, 0, 0), this, kBarId);
        }
        m_toolBar->ShowWindow(SW_SHOW);
        m_toolBarShown = true;
    } else {
        if (m_toolBar) m_toolBar->ShowWindow(SW_HIDE);
        m_toolBarShown = false;
    }
    Layout();
}

void ZelkView::SetLeftBarSize(int width) {
    m_leftBarSize = width;
    Layout();
}

void ZelkView::SetToolBarSize(int height) {
    m_toolBarSize = height;
    Layout();
}

void ZelkView::SetManagedWnd(CWnd* window) {
    m_managed = window;
    if (m_managed && m_managed->m_hWnd && m_hWnd) m_managed->SetParent(this);
    Layout();
}

void ZelkView::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    Layout();
}

void ZelkView::Layout() {
    // The setters may run before the window exists; their values are kept and take effect at a
    // later Layout.
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    const int T = m_toolBarShown ? m_toolBarSize : 0;
    const int L = m_leftBarShown ? m_leftBarSize : 0;
    // The toolbar takes the full width and the left bar starts below it. With a client of 800 by
    // 600, T 30 and L 100, the managed window gets 700 by 570 at (100, 30).
    if (m_toolBarShown && m_toolBar && m_toolBar->m_hWnd) m_toolBar->MoveWindow(0, 0, W, T);
    if (m_leftBarShown && m_leftBar && m_leftBar->m_hWnd) m_leftBar->MoveWindow(0, T, L, H - T);
    if (m_managed && m_managed->m_hWnd) m_managed->MoveWindow(L, T, W - L, H - T);
}
