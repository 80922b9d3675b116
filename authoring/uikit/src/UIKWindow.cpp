// Framework windows: CUIKWindow and its window CUIKWinWnd.
#include "uikit/UIKWindow.h"

#include <cstring>
#include <optional>
#include <string>

#include "mfc/afxcmn.h"
#include "win/shellapi.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKControl.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKStatusBar.h"

namespace {

// Null while there is no application object or it has no window host, so the result needs a check
// before use.
CUIKWindowHost* Host() {
    CUIKAppServices* app = GetUIKApp();
    return app ? app->GetWindowHost() : nullptr;
}

// COLORREF holds its bytes as 0x00BBGGRR, so this is red.
constexpr COLORREF kActiveFrame = 0x0000FF;

}  // namespace

int IsDragInProgress() {
    CUIKWindowHost* host = Host();
    return host ? host->IsDragging() : 0;
}

// ---------------------------------------------------------------- CUIKWindow

CUIKWindow::CUIKWindow() { SetClassID(UIK_CLASS_WINDOW); }

// Takes over the window, which the destructor deletes. The two objects point at each other, and
// the way back is set here.
CUIKWindow::CUIKWindow(CUIKWinWnd* window) : wnd_(window) {
    SetClassID(UIK_CLASS_WINDOW);
    if (wnd_) wnd_->SetCUIKWindow(this);
}

CUIKWindow::CUIKWindow(const CUIKString& name, const RECT& rect, CWnd* parent, DWORD style, DWORD exStyle,
                       UINT classStyle) {
    SetClassID(UIK_CLASS_WINDOW);
    wnd_ = new CUIKWinWnd;
    wnd_->SetCUIKWindow(this);
    CUIKWindow::Create(name, rect, parent, style, exStyle, classStyle);
    flags_ = 0;
}

CUIKWindow::CUIKWindow(const CUIKString& name, const RECT& rect, CUIKWindow* parent, DWORD style, DWORD exStyle,
                       UINT classStyle) {
    SetClassID(UIK_CLASS_WINDOW);
    wnd_ = new CUIKWinWnd;
    wnd_->SetCUIKWindow(this);
    CUIKWindow::Create(name, rect, parent, style, exStyle, classStyle);
    flags_ = 0;
}

// Cuts the links both ways first, so that messages sent while the window goes down reach neither
// this object nor the hook. A window that is not detached is destroyed and deleted at once; for a
// detached one that is put off.
CUIKWindow::~CUIKWindow() {
    if (!wnd_) return;
    CUIKWinWnd* w = wnd_;
    wnd_ = nullptr;
    w->SetCUIKWindow(nullptr);
    w->SetMessageHook(nullptr);
    if (IsDetached() && ::IsWindow(w->GetSafeHwnd())) {
        // A detached window lives on until it handles this message, or
        // until its window is destroyed before that.
        w->DeleteWhenDestroyed();
        w->PostMessage(CUIKWM_DESTROY, 0, 0);
        return;
    }
    w->ReleaseGraphicItems();
    if (::IsWindow(w->GetSafeHwnd())) w->DestroyWindow();
    delete w;
}

// With the flag set, the destructor posts the destruction instead of doing it inside the current
// call. If other references remain, the object lives on, marked as detached.
int CUIKWindow::Close() {
    flags_ |= kDetached;
    return Release();
}

// A child takes its rectangle in the parent's client coordinates and gets a control id; other
// styles take position and size, with the parent as owner. Without a style or a parent window the
// style becomes WS_CHILD alone. On failure the result is -1 and wnd_ stays allocated.
int CUIKWindow::Create(const CUIKString& name, const RECT& rect, CUIKWindow* parent, DWORD style, DWORD exStyle,
                       UINT classStyle) {
    if (!wnd_) {
        wnd_ = new CUIKWinWnd;
        wnd_->SetCUIKWindow(this);
    }
    CWnd* parentWnd = parent ? parent->GetWnd() : nullptr;
    if (style == 0 || !parentWnd) style = WS_CHILD;
    SetName(name.GetString());
    LPCSTR cls = AfxRegisterWndClass(classStyle, theArrowCursor, nullptr, nullptr);
    BOOL ok;
    if (style & WS_CHILD) {
        ok = wnd_->CreateEx(exStyle, cls, name.GetString(), style, rect, parentWnd, kUIKWindowControlId);
    } else {
        ok = wnd_->CreateEx(exStyle, cls, name.GetString(), style, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, parentWnd ? parentWnd->GetSafeHwnd() : nullptr, nullptr);
    }
    if (!ok) return -1;
    // Lets WM_DROPFILES arrive, which WindowProc answers.
    wnd_->DragAcceptFiles(TRUE);
    flags_ |= kCreated;
    return 0;
}

int CUIKWindow::Create(const CUIKString& name, const RECT& rect, CWnd* parent, DWORD style, DWORD exStyle,
                       UINT classStyle) {
    if (!wnd_) {
        wnd_ = new CUIKWinWnd;
        wnd_->SetCUIKWindow(this);
    }
    if (style == 0 || !parent) style = WS_CHILD;
    SetName(name.GetString());
    LPCSTR cls = AfxRegisterWndClass(classStyle, theArrowCursor, nullptr, nullptr);
    BOOL ok;
    if (style & WS_CHILD) {
        ok = wnd_->CreateEx(exStyle, cls, name.GetString(), style, rect, parent, kUIKWindowControlId);
    } else {
        ok = wnd_->CreateEx(exStyle, cls, name.GetString(), style, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr, nullptr);
    }
    if (!ok) return -1;
    wnd_->DragAcceptFiles(TRUE);
    flags_ |= kCreated;
    if (name == CString("SchematicWindow")) {
        RECT r{0, 0, 100, 20};
        CUIKObject* button = AddGraphicItem("Schematic", CUIK_GRAPHICITEM_BUTTON, r, 0xBDA5A5, 1111, nullptr);
        // AddGraphicItem returns the control of an item that has one, and the cast relies on a
        // button item's control being a CUIKButton.
        if (button) static_cast<CUIKButton*>(button)->SetButtonStyle(CUIK_BUTTON_TAB);
    }
    return 0;
}

int CUIKWindow::SetDrawFrame(int draw) { return wnd_ ? wnd_->SetDrawFrame(draw) : 0; }
int CUIKWindow::DrawFrame() { return wnd_ ? wnd_->DrawFrame(nullptr) : 0; }
int CUIKWindow::DrawGraphicItems() { return wnd_ ? wnd_->DrawGraphicItems(nullptr) : 0; }

CUIKObject* CUIKWindow::AddGraphicItem(const CUIKString& name, int kind, const RECT& rect, COLORREF color, UINT id,
                                       const char* tooltip) {
    return wnd_ ? wnd_->AddGraphicItem(name, kind, rect, color, id, tooltip) : nullptr;
}

// The overloads differ in what has to match: a null pointer passed on means that the name or the
// id does not count. -3 stands for no window, while a window without a match gives NothingDone.
int CUIKWindow::RemoveGraphicItem(const CUIKString& name, UINT id) {
    return wnd_ ? wnd_->RemoveGraphicItem(&name, &id) : -3;
}
int CUIKWindow::RemoveGraphicItem(UINT id) { return wnd_ ? wnd_->RemoveGraphicItem(nullptr, &id) : -3; }
int CUIKWindow::RemoveGraphicItem(const CUIKString& name) {
    return wnd_ ? wnd_->RemoveGraphicItem(&name, nullptr) : -3;
}
int CUIKWindow::ReleaseGraphicItems() { return wnd_ ? wnd_->ReleaseGraphicItems() : 0; }

namespace {

CUIKWrapper* ControlOf(CUIKGraphicItem* item) { return item ? item->GetControl() : nullptr; }

}  // namespace

CUIKWrapper* CUIKWindow::GetControl(UINT id, const CUIKString& name) { return ControlOf(GetGraphicItem(name, id)); }
CUIKWrapper* CUIKWindow::GetControl(const CUIKString& name, UINT id) { return ControlOf(GetGraphicItem(name, id)); }
CUIKWrapper* CUIKWindow::GetControl(UINT id) { return ControlOf(GetGraphicItem(id)); }
CUIKWrapper* CUIKWindow::GetControl(const CUIKString& name) { return ControlOf(GetGraphicItem(name)); }

CUIKGraphicItem* CUIKWindow::GetGraphicItem(const CUIKString& name, UINT id) {
    return wnd_ ? wnd_->FindGraphicItem(&name, &id) : nullptr;
}
CUIKGraphicItem* CUIKWindow::GetGraphicItem(UINT id, const CUIKString& name) { return GetGraphicItem(name, id); }
CUIKGraphicItem* CUIKWindow::GetGraphicItem(UINT id) { return wnd_ ? wnd_->FindGraphicItem(nullptr, &id) : nullptr; }
CUIKGraphicItem* CUIKWindow::GetGraphicItem(const CUIKString& name) {
    return wnd_ ? wnd_->FindGraphicItem(&name, nullptr) : nullptr;
}

int CUIKWindow::SetMessageHook(CUIKMessageHook* hook) {
    if (wnd_) wnd_->SetMessageHook(hook);
    return 0;
}

CUIKMessageHook* CUIKWindow::GetMessageHook() { return wnd_ ? wnd_->GetMessageHook() : nullptr; }

// Without a window both sizes become 0. GetClientRect and GetWindowRect leave the rectangle as it
// was in that case and still return 0, so a caller has to fill it beforehand.
int CUIKWindow::GetClientSize(int* width, int* height) {
    if (!width || !height) return UIKResult::NothingDone;
    RECT r{0, 0, 0, 0};
    if (wnd_ && wnd_->GetSafeHwnd()) wnd_->GetClientRect(&r);
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return 0;
}

int CUIKWindow::GetClientRect(RECT* rect) {
    if (rect && wnd_ && wnd_->GetSafeHwnd()) wnd_->GetClientRect(rect);
    return 0;
}

int CUIKWindow::GetWindowRect(RECT* rect) {
    if (rect && wnd_ && wnd_->GetSafeHwnd()) wnd_->GetWindowRect(rect);
    return 0;
}

int CUIKWindow::SetActivatable(int activatable) { return wnd_ ? wnd_->SetActivatable(activatable) : 0; }
int CUIKWindow::IsActivatable() { return wnd_ ? wnd_->IsActivatable() : 0; }

// -1 keeps the present value, so it cannot serve as a coordinate. For a window at 10, 20 in its
// parent, sized 200 by 100, the values -1, 5, -1, 50 give 10, 5 and 200 by 50.
void CUIKWindow::MoveWindowRect(int x, int y, int width, int height, BOOL repaint) {
    if (!wnd_ || !wnd_->GetSafeHwnd()) return;
    if (x == -1 || y == -1 || width == -1 || height == -1) {
        CRect r;
        // GetWindowRect answers in screen coordinates, but moving a child takes those of its
        // parent, hence the mapping.
        wnd_->GetWindowRect(&r);
        if (HWND parent = ::GetParent(wnd_->GetSafeHwnd()))
            ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        if (x == -1) x = r.left;
        if (y == -1) y = r.top;
        if (width == -1) width = r.Width();
        if (height == -1) height = r.Height();
    }
    wnd_->MoveWindow(x, y, width, height, repaint);
}

int CUIKWindow::MoveWindow(const RECT& rect) {
    if (wnd_ && wnd_->GetSafeHwnd()) wnd_->MoveWindow(&rect, TRUE);
    return 0;
}

void CUIKWindow::Show() {
    if (!wnd_ || !wnd_->GetSafeHwnd()) return;
    // A window that comes into view takes over from the others; one shown
    // already (its frame laid out again after a resize) leaves the active
    // view as it is, so that no view loses its mouse to a resize.
    if (IsActivatable() && !(wnd_->GetStyle() & WS_VISIBLE))
        if (CUIKWindowHost* host = Host()) host->DeactivateOtherWindows(wnd_);
    wnd_->ShowWindow(SW_SHOW);
}

void CUIKWindow::Hide() {
    if (wnd_ && wnd_->GetSafeHwnd()) wnd_->ShowWindow(SW_HIDE);
}

void CUIKWindow::SetFocus() {
    if (wnd_ && wnd_->GetSafeHwnd()) wnd_->SetFocus();
}

namespace {

// Runs f on the item with this id, if there is one. The result is 0 either way, so the getters
// built on it leave the caller's variable as it was for an unknown id.
template <class F>
int WithItem(CUIKWinWnd* w, UINT id, F f) {
    CUIKGraphicItem* item = w ? w->GetGraphicItemFromID(id) : nullptr;
    if (item) f(item);
    return 0;
}

}  // namespace

int CUIKWindow::SetGraphicItemRect(UINT id, int left, int top, int right, int bottom) {
    return WithItem(wnd_, id, [&](CUIKGraphicItem* i) { i->SetRect(RECT{left, top, right, bottom}); });
}

int CUIKWindow::SetGraphicItemColor(UINT id, COLORREF color) {
    return WithItem(wnd_, id, [&](CUIKGraphicItem* i) { i->SetColor(color); });
}

int CUIKWindow::GetGraphicItemRect(UINT id, RECT* rect) {
    return WithItem(wnd_, id, [&](CUIKGraphicItem* i) {
        if (rect) *rect = i->GetRect();
    });
}

int CUIKWindow::GetGraphicItemValue(UINT id, COLORREF* color) {
    return WithItem(wnd_, id, [&](CUIKGraphicItem* i) {
        if (color) *color = i->GetColor();
    });
}

int CUIKWindow::SetGraphicItemText(UINT id, const CUIKString& text) {
    return WithItem(wnd_, id, [&](CUIKGraphicItem* i) { i->SetText(text); });
}

int CUIKWindow::GetGraphicItemText(UINT id, CUIKString* text) {
    return WithItem(wnd_, id, [&](CUIKGraphicItem* i) {
        if (text) i->GetText(text);
    });
}

int CUIKWindow::SetDetached(int detached) {
    int old = IsDetached();
    if (detached)
        flags_ |= kDetached;
    else
        flags_ &= ~kDetached;
    return old;
}

// Returns the state before the call, from which WindowProc decides whether the parent hears of the
// change. A window that is not activatable gives 0, like an inactive one, so its activation moves
// on to the parent. A detached window leaves the host's active frame alone.
int CUIKWindow::SetActive(int active) {
    if (!IsActivatable()) return 0;
    int old = IsActive();
    if (active)
        flags_ |= kActive;
    else
        flags_ &= ~kActive;
    if (active && !IsDetached())
        if (CUIKWindowHost* host = Host()) host->SetActiveFrameOf(wnd_->GetParent());
    // The frame shows the change at once.
    if (old != IsActive() && wnd_ && wnd_->GetSafeHwnd()) wnd_->DrawFrame(nullptr);
    return old;
}

// ---------------------------------------------------------------- CUIKWinWnd

CUIKWinWnd::CUIKWinWnd() {
    if (CUIKWindowHost* host = Host()) host->AddWindow(this);
}

CUIKWinWnd::~CUIKWinWnd() {
    if (CUIKWindowHost* host = Host()) host->RemoveWindow(this);
    // Destroyed here, while the object still answers as a framework window.
    if (::IsWindow(m_hWnd)) DestroyWindow();
    // OnDestroy deletes the items along with the window; this takes care of an object whose window
    // was never created.
    DeleteItems();
}

// Deletes the items without regard to their references; ReleaseGraphicItems is the one that counts
// them.
void CUIKWinWnd::DeleteItems() {
    while (!items_.IsEmpty()) delete static_cast<CUIKGraphicItem*>(items_.RemoveHead());
}

// A duplicate has both the same name and the same id; one of the two may repeat. The result is the
// item's control if it has one and otherwise the item itself, so the caller must know the kind
// before it casts. The list holds the item in both cases.
CUIKObject* CUIKWinWnd::AddGraphicItem(const CUIKString& name, int kind, const RECT& rect, COLORREF color, UINT id,
                                       const char* tooltip) {
    if (FindGraphicItem(&name, &id)) {
        UIMessageBox("Graphic Item name already exits", nullptr, MB_OK);
        return nullptr;
    }
    CUIKGraphicItem* item = CUIKGraphicItem::CreateCUIKGraphicItem(name, kind, rect, color, owner_, id, tooltip);
    if (!item) {
        UIMessageBox("Graphic Item parameters are invalids", nullptr, MB_OK);
        return nullptr;
    }
    items_.AddTail(item);
    if (CUIKWrapper* control = item->GetControl()) return control;
    return item;
}

// A null name or id matches any item, and with both null the first one is found. The earliest
// match wins, so of two items with the same id the later is found only with its name given too.
CUIKGraphicItem* CUIKWinWnd::FindGraphicItem(const CUIKString* name, const UINT* id) {
    for (int i = 0; i < items_.GetCount(); ++i) {
        auto* item = static_cast<CUIKGraphicItem*>(items_.GetAt(i));
        if (id && item->GetItemID() != *id) continue;
        if (name && std::strcmp(item->GetItemText().GetString(), name->GetString()) != 0) continue;
        return item;
    }
    return nullptr;
}

int CUIKWinWnd::RemoveGraphicItem(const CUIKString* name, const UINT* id) {
    CUIKGraphicItem* item = FindGraphicItem(name, id);
    if (!item) return UIKResult::NothingDone;
    items_.Remove(item);
    delete item;
    return 0;
}

// Gives up one reference per item. Items still held elsewhere, for which Release returns more than
// 0, stay in the list in their old order.
int CUIKWinWnd::ReleaseGraphicItems() {
    CUIKList kept;
    while (!items_.IsEmpty()) {
        auto* item = static_cast<CUIKGraphicItem*>(items_.RemoveHead());
        if (item->Release() > 0) kept.AddTail(item);
    }
    items_.Swap(&kept);
    return 0;
}

CUIKWrapper* CUIKWinWnd::GetControl(const CUIKString& name) { return ControlOf(FindGraphicItem(&name, nullptr)); }
CUIKWrapper* CUIKWinWnd::GetControlFromID(UINT id) { return ControlOf(FindGraphicItem(nullptr, &id)); }

// A DC fetched here is released here; one passed in stays with the caller. Items are drawn in list
// order, so later ones cover earlier ones, and the frame comes last, on top. The result is 0 when
// no DC can be had.
int CUIKWinWnd::DrawGraphicItems(CDC* dc) {
    CDC* own = nullptr;
    if (!dc) {
        own = m_hWnd ? GetDC() : nullptr;
        if (!own) {
            PrintStatus(kResourcesLow, 1);
            return 0;
        }
        dc = own;
    }
    for (int i = 0; i < items_.GetCount(); ++i) static_cast<CUIKGraphicItem*>(items_.GetAt(i))->Draw(dc);
    if (frame_) DrawFrame(dc);
    if (own) ReleaseDC(own);
    return 1;
}

// Paints a border just inside the client area, red for an active window and black otherwise.
int CUIKWinWnd::DrawFrame(CDC* dc) {
    CDC* own = nullptr;
    if (!dc) {
        own = m_hWnd ? GetDC() : nullptr;
        if (!own) {
            PrintStatus(kResourcesLow, 1);
            return 0;
        }
        dc = own;
    }
    CRect client;
    GetClientRect(&client);
    CBrush brush(IsActive() ? kActiveFrame : RGB(0, 0, 0));
    dc->FrameRect(&client, &brush);
    if (own) ReleaseDC(own);
    return 1;
}

int CUIKWinWnd::SetDrawFrame(int draw) {
    int old = frame_;
    frame_ = draw;
    return old;
}

int CUIKWinWnd::SetActivatable(int activatable) {
    int old = activatable_;
    activatable_ = activatable;
    return old;
}

// MFC calls this last, when the window is gone. An object that its CUIKWindow deletes does not
// have the flag set, or it would be deleted twice.
void CUIKWinWnd::PostNcDestroy() {
    if (deleteWhenDestroyed_) delete this;
}

// True means that the message is done and *result holds the answer. WindowProc then has to return
// without touching a member, because CUIKWM_DESTROY has deleted the object.
bool CUIKWinWnd::HandleFrameworkMessage(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case CUIKWM_DESTROY:
        deleteWhenDestroyed_ = false;  // deleted here, once
        DestroyWindow();
        delete this;
        *result = 0;
        return true;
    // Custom draw goes back to the control that sent it, so that it can do its own painting; other
    // notifications take the normal way.
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (!nm || nm->code != NM_CUSTOMDRAW || !nm->hwndFrom) return false;
        *result = ::SendMessage(nm->hwndFrom, CUIKWM_CUSTOMDRAW, 0, lParam);
        return true;
    }
    default:
        return false;
    }
}

// Goes round the list from the item with fromId to the nearest one whose control has a live
// window. Backward from item 1 of 5 come (1 - 1 + 5) % 5 = 0 and then 4; adding n keeps the index
// from falling below 0. The start itself is not tried, so without another candidate nothing
// happens.
void CUIKWinWnd::TabWalk(UINT fromId, bool forward) {
    int n = items_.GetCount();
    int start = -1;
    for (int i = 0; i < n && start < 0; ++i)
        if (static_cast<CUIKGraphicItem*>(items_.GetAt(i))->GetItemID() == fromId) start = i;
    if (start < 0) return;
    auto windowOf = [](CUIKGraphicItem* item) -> CWnd* {
        CUIKWrapper* c = item->GetControl();
        CWnd* w = c ? c->GetCWnd() : nullptr;
        return w && ::IsWindow(w->GetSafeHwnd()) ? w : nullptr;
    };
    for (int k = 1; k < n; ++k) {
        int i = forward ? (start + k) % n : (start - k + n) % n;
        auto* item = static_cast<CUIKGraphicItem*>(items_.GetAt(i));
        CWnd* next = windowOf(item);
        if (!next) continue;
        auto* from = static_cast<CUIKGraphicItem*>(items_.GetAt(start));
        next->SendMessage(CUIKWM_TABPREV, item->GetItemID(), 1);
        if (CWnd* old = windowOf(from)) old->SendMessage(CUIKWM_TABPREV, from->GetItemID(), 0);
        return;
    }
}

namespace {

// The handling of a drop of files, told to the status bar.
class FileDrop {
public:
    FileDrop() : bar_(StatusBar()) {
        if (bar_) bar_->BeginFileDrop();
    }
    ~FileDrop() {
        // The bar may have gone with its main window meanwhile.
        if (bar_ && StatusBar() == bar_) bar_->EndFileDrop();
    }
    // A copy would end the same drop a second time.
    FileDrop(const FileDrop&) = delete;
    FileDrop& operator=(const FileDrop&) = delete;

private:
    static CUIKStatusBar* StatusBar() {
        CUIKAppServices* app = GetUIKApp();
        return app ? app->GetStatusBar() : nullptr;
    }
    CUIKStatusBar* bar_;
};

}  // namespace

LRESULT CUIKWinWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Filled only for a drop of files. Its destructor then ends the drop on whichever return is
    // taken, also when a hook handles the message.
    std::optional<FileDrop> drop;
    if (message == WM_DROPFILES) drop.emplace();
    LRESULT result = 0;
    if (HandleFrameworkMessage(message, wParam, lParam, &result)) return result;
    switch (message) {
    // The other windows are deactivated before this one turns active. The hook hears the message
    // here, if the window is activatable, and is left out below so that it is not told twice. The
    // parent gets it when SetActive returns 0, so the climb stops at a window that was active
    // already.
    case CUIKWM_ACTIVATE:
        if (!IsActive())
            if (CUIKWindowHost* host = Host()) host->DeactivateOtherWindows(this);
        if (hook_ && activatable_) hook_->HandleWindowMessage(owner_, message, wParam, lParam);
        if (!owner_ || owner_->SetActive(1) == 0)
            if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, CUIKWM_ACTIVATE, wParam, lParam);
        break;
    // Climbs to the parent only from a window that was active until now.
    case CUIKWM_DEACTIVATE:
        if (owner_ && owner_->SetActive(0))
            if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, CUIKWM_DEACTIVATE, wParam, lParam);
        break;
    case CUIKWM_TABNEXT:
        TabWalk(static_cast<UINT>(wParam), true);
        break;
    case CUIKWM_TABPREV:
        TabWalk(static_cast<UINT>(wParam), false);
        break;
    // A button release becomes a click with this window's control id. A parent of this class
    // passes the id on unchanged, so windows further up learn where the click began.
    case WM_LBUTTONUP:
    case CUIKWM_CLICK:
        if (HWND parent = ::GetParent(m_hWnd))
            ::SendMessage(parent, CUIKWM_CLICK,
                          message == WM_LBUTTONUP ? static_cast<WPARAM>(static_cast<UINT>(GetDlgCtrlID())) : wParam,
                          message == WM_LBUTTONUP ? 0 : lParam);
        break;
    default:
        break;
    }
    // A result other than 0 from the hook ends the handling here. For WM_DROPFILES the hook then
    // has to finish the drop itself, since the DragFinish below is not reached.
    if (message != CUIKWM_ACTIVATE && hook_) {
        LRESULT handled = hook_->HandleWindowMessage(owner_, message, wParam, lParam);
        if (handled) return handled;
    }
    if (message == WM_DROPFILES) {
        // Files from the desktop that no view here takes: the user hears
        // that they were not used, and the drop ends.
        auto drop = reinterpret_cast<HDROP>(wParam);
        const UINT count = ::DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // The length returned leaves out the closing zero, but the copy needs room for it;
            // resize then cuts it off again.
            std::string name(::DragQueryFileA(drop, i, nullptr, 0) + 1, '\0');
            name.resize(::DragQueryFileA(drop, i, name.data(), static_cast<UINT>(name.size())));
            const std::size_t slash = name.find_last_of('/');
            PrintStatus((kDroppedFileUnusedText + name.substr(slash == std::string::npos ? 0 : slash + 1)).c_str(), 1);
        }
        ::DragFinish(drop);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// MFC offers a child's messages to its parent windows first, so a click in a control activates
// this window before the control gets it. FALSE lets the click go on to the control.
BOOL CUIKWinWnd::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_LBUTTONDOWN && activatable_)
        SendMessage(CUIKWM_ACTIVATE, static_cast<WPARAM>(static_cast<UINT>(GetDlgCtrlID())), 0);
    return FALSE;
}

void CUIKWinWnd::OnPaint() {
    CPaintDC dc(this);
    DrawGraphicItems(&dc);
}

// A window that is not activatable has its parent activated instead. Default then gives the click
// its normal handling.
void CUIKWinWnd::OnLButtonDown(UINT, CPoint) {
    WPARAM id = static_cast<WPARAM>(static_cast<UINT>(GetDlgCtrlID()));
    if (activatable_)
        SendMessage(CUIKWM_ACTIVATE, id, 0);
    else if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessage(parent, CUIKWM_ACTIVATE, id, 0);
    Default();
}

// The window and its children still exist at this point, so the items can take down their controls
// before the parent is gone.
void CUIKWinWnd::OnDestroy() {
    DeleteItems();
    CWnd::OnDestroy();
}

// bar is null for the window's own scroll bars; a scroll bar control is told of the change itself.
void CUIKWinWnd::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (bar) bar->SendMessage(CUIKWM_CHANGED, 0, 0);
    CWnd::OnHScroll(code, pos, bar);
}

BOOL CUIKWinWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (!nm) return FALSE;
    if (nm->code == TTN_NEEDTEXT) {
        auto* ti = reinterpret_cast<NMTTDISPINFO*>(lParam);
        UINT id = static_cast<UINT>(nm->idFrom);
        // With this flag idFrom is a window handle, from which the control id has to be fetched.
        if (ti->uFlags & TTF_IDISHWND) id = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(nm->idFrom)));
        // The text stays empty unless an item with this id has a tooltip. szText holds 80
        // characters with its closing zero, so a longer tooltip is cut after 79.
        ti->szText[0] = 0;
        ti->lpszText = ti->szText;
        for (int i = 0; i < items_.GetCount(); ++i) {
            auto* item = static_cast<CUIKGraphicItem*>(items_.GetAt(i));
            if (item->GetItemID() != id || !item->HasTooltip()) continue;
            std::strncpy(ti->szText, item->GetTooltip().GetString(), 79);
            ti->szText[79] = 0;
            break;
        }
        if (result) *result = 0;
        return TRUE;
    }
    if (nm->code <= 8 && wParam) {
        LRESULT r = ::SendMessage(reinterpret_cast<HWND>(wParam), CUIKWM_CHANGED, 0, 0);
        if (result) *result = r;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

// -1 stops the creation of the window, whereas missing tooltips are only reported.
int CUIKWinWnd::OnCreate(LPCREATESTRUCT cs) {
    int r = CWnd::OnCreate(cs);
    if (r == -1) return r;
    if (!EnableToolTips(TRUE)) UIMessageBox("CUIKWinWnd::OnCreate, ToolTips not enabled", "Warning", MB_OK);
    return r;
}
