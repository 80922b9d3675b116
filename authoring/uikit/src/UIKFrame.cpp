// Frames and their window.
#include "uikit/UIKFrame.h"

#include "UIKAppMainWindow.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKWindow.h"
#include "win/commctrl.h"

// ---------------------------------------------------------------- CUIKFrame

CUIKFrame::CUIKFrame() {
    SetClassID(UIK_CLASS_FRAME);
    winFrame_ = new CUIKWinFrame;
    winFrame_->SetFrame(this);
    winFrame_->SetWnd(winFrame_);
    winFrame_->SetOwnerWrapper(this);
    SetCuikControl(winFrame_);
}

CUIKFrame::~CUIKFrame() {
    ReleaseTabBar();
    if (winFrame_) {
        winFrame_->SetFrame(nullptr);
        if (::IsWindow(winFrame_->GetSafeHwnd())) winFrame_->DestroyWindow();
        delete winFrame_;
        winFrame_ = nullptr;
    }
    SetCuikControl(nullptr);
}

int CUIKFrame::Create(const CUIKString& name, const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle) {
    SetName(name.GetString());
    return winFrame_->Create(name, rect, parent, id, style, exStyle);
}

int CUIKFrame::CreateTabBar() {
    if (tabBar_) return 0;
    tabBar_ = new CUIKTabBar(winFrame_);
    char text[64] = {};
    if (winFrame_->GetSafeHwnd()) winFrame_->GetWindowText(text, sizeof text);
    CString name(text);
    if (name == "OrganizerWindow") tabBar_->SetOrganizer(TRUE);
    if (name == "SchematicWindow") tabBar_->SetSchematic(TRUE);
    return 0;
}

int CUIKFrame::AddView(CUIKEditor* editor, CUIKView* view) {
    if (!editor) return -46;
    if (!view) return -45;
    CreateTabBar();
    const char* name = view->GetName();
    tabBar_->AddTab(name ? name : "", view);
    return 0;
}

int CUIKFrame::AddViewByName(CUIKEditor* editor, const CUIKString& viewName) {
    if (!editor) return -46;
    CUIKView* view = editor->GetView(viewName);
    if (!view) return -45;
    return AddView(editor, view);
}

int CUIKFrame::SelectTab(int index) { return tabBar_ ? tabBar_->SelectTab(index) : -1; }
int CUIKFrame::SelectNextTab() { return tabBar_ ? tabBar_->SelectNextTab() : -1; }
int CUIKFrame::SelectPreviousTab() { return tabBar_ ? tabBar_->SelectPreviousTab() : -1; }
int CUIKFrame::ActivateView(CUIKView* view) { return tabBar_ ? tabBar_->ActivateView(view) : -1; }
int CUIKFrame::CloseView(CUIKView* view) { return tabBar_ ? tabBar_->CloseView(view) : 0; }
int CUIKFrame::RenameView(CUIKView* view) { return tabBar_ ? tabBar_->RenameView(view) : 0; }
int CUIKFrame::IsCurrentView(CUIKView* view) { return tabBar_ ? tabBar_->IsCurrentView(view) : FALSE; }
CUIKView* CUIKFrame::GetCurrentView() { return tabBar_ ? tabBar_->GetCurrentView() : nullptr; }
int CUIKFrame::IsActive() { return tabBar_ ? tabBar_->IsActive() : FALSE; }

void CUIKFrame::Show() {
    if (!IsHidden() && winFrame_->GetSafeHwnd()) winFrame_->ShowWindow(SW_SHOW);
}

void CUIKFrame::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    if (winFrame_->GetSafeHwnd()) winFrame_->MoveWindow(x, y, width, height, repaint);
}

int CUIKFrame::IsVisible() { return winFrame_->GetSafeHwnd() && winFrame_->IsWindowVisible() ? 1 : 0; }

void CUIKFrame::ShowOverMainArea() {
    CUIKAppServices* app = GetUIKApp();
    CWnd* main = app ? app->GetMainFrameWnd() : nullptr;
    if (!main || !winFrame_->GetSafeHwnd()) return;
    CUIKMainWindow* mw = MainWindow();
    int top = mw ? mw->GetTopStripHeight() : 15;
    int bottom = mw ? mw->GetStatusBarHeight() : 23;
    winFrame_->SetParent(main);
    CRect client;
    main->GetClientRect(&client);
    winFrame_->MoveWindow(0, top, client.Width(), client.Height() - top - bottom, TRUE);
    winFrame_->ShowWindow(SW_SHOW);
}

void CUIKFrame::ReleaseTabBar() {
    if (!tabBar_) return;
    CUIKTabBar* bar = tabBar_;
    tabBar_ = nullptr;
    bar->Release();
}

void CUIKFrame::EraseBackground(CDC* dc) {
    if (tabBar_) tabBar_->EraseBackground(dc);
}

void CUIKFrame::SetFocus() {
    if (winFrame_->GetSafeHwnd()) winFrame_->SetFocus();
}

int CUIKFrame::CanCloseTabButton(int id) {
    return tabBar_ ? tabBar_->CanCloseTab(tabBar_->GetFirst() + id - 1) : FALSE;
}

void CUIKFrame::OnSize() {
    if (tabBar_) tabBar_->OnSize();
}

void CUIKFrame::OnDrop() {
    if (tabBar_) tabBar_->DropTab();
}

LRESULT CUIKFrame::OnCommand(UINT id) {
    if (!tabBar_) return 0;
    if (id == kUIKLeftSpinId)
        tabBar_->ScrollLeft();
    else if (id == kUIKRightSpinId)
        tabBar_->ScrollRight();
    else
        tabBar_->SelectTabButton(static_cast<int>(id));
    return 0;
}

// ---------------------------------------------------------------- CUIKWinFrame

CUIKWinFrame::CUIKWinFrame() = default;

CUIKWinFrame::~CUIKWinFrame() {
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

int CUIKWinFrame::Create(const CUIKString& name, const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle) {
    if (style == 0) style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    LPCSTR cls = AfxRegisterWndClass(CS_BYTEALIGNCLIENT, theArrowCursor, nullptr, nullptr);
    return CreateEx(exStyle, cls, name.GetString(), style, rect, parent, id) ? 0 : -1;
}

int CUIKWinFrame::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    if (CFont* font = GetUIFont(0)) CWnd::SetFont(font, FALSE);
    if (!EnableToolTips(TRUE)) UIMessageBox("CUIKWinFrame::OnCreate, ToolTips not enabled", nullptr, MB_OK);
    return 0;
}

void CUIKWinFrame::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (frame_) frame_->OnSize();
}

void CUIKWinFrame::OnPaint() {
    CPaintDC dc(this);
    if (frame_) frame_->EraseBackground(&dc);
}

void CUIKWinFrame::TabContextMenu(UINT id) {
    if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->SetFocus();
    auto* menu = new CUIKPopupMenu(static_cast<CWnd*>(this));
    menu->AddItem("Move to separated window", kUIKTabMoveCommand + id, FALSE, FALSE, FALSE);
    if (frame_ && frame_->CanCloseTabButton(static_cast<int>(id)))
        menu->AddItem("Close", kUIKTabCloseCommand + id, FALSE, FALSE, FALSE);
    POINT p;
    ::GetCursorPos(&p);
    menu->Track(p.x, p.y);
    menu->Release();
}

LRESULT CUIKWinFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    CUIKTabBar* bar = frame_ ? frame_->GetTabBar() : nullptr;
    int id = LOWORD(wParam);
    switch (message) {
    case WM_LBUTTONUP:
        if (frame_) frame_->OnDrop();
        break;
    case CUIKWM_DBLCLK:
        if (bar) bar->ToggleFullView(id);
        break;
    case CUIKWM_BEGINDRAG:
        if (bar) bar->BeginTabDrag(id);
        ::ReleaseCapture();
        break;
    case CUIKWM_CLICK:
        if (bar) bar->DropTab();
        break;
    case CUIKWM_DELETEKEY:
        if (bar) bar->CloseTabButton(id);
        return 0;
    case CUIKWM_ACTIVATE:
        if (bar) bar->Activate();
        break;
    case kUIKObjectQueryMessage:
    case CUIKWM_OBJECTATCURSOR: {
        auto* pt = reinterpret_cast<POINT*>(wParam);
        if (!pt) break;
        HWND child = ::ChildWindowFromPointEx(m_hWnd, *pt, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
        if (!child || child == m_hWnd) break;
        POINT screen = *pt;
        ::ClientToScreen(m_hWnd, &screen);
        return ::SendMessage(child, message, reinterpret_cast<WPARAM>(&screen), lParam);
    }
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (!nm) break;
        if (nm->code == static_cast<UINT>(NM_RCLICK) && nm->idFrom < 0x1000) {
            TabContextMenu(static_cast<UINT>(nm->idFrom));
            return 0;
        }
        if (nm->code == static_cast<UINT>(NM_CUSTOMDRAW)) {
            auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
            if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
            if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
                bool selected = (cd->nmcd.uItemState & CDIS_SELECTED) != 0;
                cd->clrText = selected ? 0xFFFFFF : 0x000000;
                cd->clrTextBk = selected ? 0x000000 : 0xFFFFFF;
            }
            return 0;
        }
        break;
    }
    case WM_COMMAND: {
        UINT cmd = LOWORD(wParam);
        if (cmd > kUIKTabMoveCommand && cmd < kUIKTabCloseCommand) {
            if (bar) bar->TabCommand(static_cast<int>(cmd - kUIKTabMoveCommand), 1);
        } else if (cmd > kUIKTabCloseCommand && cmd < 0xC000) {
            if (bar) bar->TabCommand(static_cast<int>(cmd - kUIKTabCloseCommand), 2);
        } else if (frame_) {
            frame_->OnCommand(cmd);
        }
        return 0;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
