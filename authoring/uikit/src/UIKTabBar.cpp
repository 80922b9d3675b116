// Tab bars.
#include <algorithm>
#include <cstring>

#include "uikit/UIKApp.h"
#include "UIKAppMainWindow.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKWindow.h"
#include "uikit/UIKResult.h"

namespace {

// The one active tab bar of the application.
CUIKTabBar* gActiveBar = nullptr;
// A tab being dragged: its record (with references of its own), the bar
// and index it comes from.
CUIKTabEntry* gDragEntry = nullptr;
CUIKTabBar* gDragSource = nullptr;
int gDragIndex = -1;

// Each record holds one reference on its view and one on its window, and both are given back
// before the record goes. Null is accepted, so DropTab can call this without a check.
void ReleaseEntry(CUIKTabEntry* entry) {
    if (!entry) return;
    if (entry->view) entry->view->Release();
    if (entry->window) entry->window->Release();
    delete entry;
}

}  // namespace

// Null counts as an empty text. strncpy fills the rest of the array with zeros, and operator==
// depends on that padding, since it compares the whole array.
void CUIKTabEntry::SetName(const char* text) {
    // A longer name is cut to what the record holds.
    std::strncpy(name, text ? text : "", sizeof name - 1);
    name[sizeof name - 1] = 0;
}

// Only the names count, so two tabs of the same name compare equal whatever views they show.
bool CUIKTabEntry::operator==(const CUIKTabEntry& other) const {
    return this == &other || std::memcmp(name, other.name, sizeof name) == 0;
}

// The spin buttons exist from the start but stay hidden while no tab is out of view. With a client
// width of 200 the left one covers 182 to 190 and the right one 190 to 198. Without a parent
// window the width is 0, and OnSize places them later.
CUIKTabBar::CUIKTabBar(CWnd* parent) : parent_(parent) {
    SetClassID(UIK_CLASS_TABBAR);
    CRect client(0, 0, 0, 0);
    if (parent_ && parent_->GetSafeHwnd()) parent_->GetClientRect(&client);
    int w = client.right;
    leftSpin_ = new CUIKButton("left spin button", CRect(w - 18, 8, w - 10, 19), 0, parent_, kUIKLeftSpinId,
                               CUIK_BUTTON_HOTBITMAP);
    leftSpin_->LoadBitmaps(813u, 812u, 812u, 812u, 812u);
    leftSpin_->Hide();
    rightSpin_ = new CUIKButton("right spin button", CRect(w - 10, 8, w - 2, 19), 0, parent_, kUIKRightSpinId,
                                CUIK_BUTTON_HOTBITMAP);
    rightSpin_->LoadBitmaps(815u, 814u, 814u, 814u, 814u);
    rightSpin_->Hide();
    spinsCreated_ = 1;
}

CUIKTabBar::~CUIKTabBar() {
    while (!tabs_.IsEmpty()) ReleaseEntry(static_cast<CUIKTabEntry*>(tabs_.RemoveHead()));
    ReleaseButtons();
    if (leftSpin_) leftSpin_->Release();
    if (rightSpin_) rightSpin_->Release();
    leftSpin_ = rightSpin_ = nullptr;
    // A drag that began here must not leave gDragSource pointing at a deleted bar, so its record
    // goes now, as does a record left without a source. A drag from another bar is not touched.
    if (gDragSource == this || (gDragEntry && !gDragSource)) {
        ReleaseEntry(gDragEntry);
        gDragEntry = nullptr;
        gDragSource = nullptr;
        gDragIndex = -1;
    }
    // The separate windows outlive the bar; they no longer give back.
    separated_.RemoveAll();
    if (gActiveBar == this) gActiveBar = nullptr;
}

CUIKTabBar* CUIKTabBar::GetActiveTabBar() { return gActiveBar; }

// The number of buttons that fit, not the number that exist. The division rounds down: 350 pixels
// with 100 for button and gap give 3. The result is 0 when the parent has no window or is narrower
// than one button.
int CUIKTabBar::VisibleButtons() const {
    if (!parent_ || !parent_->GetSafeHwnd()) return 0;
    CRect client;
    parent_->GetClientRect(&client);
    return client.Width() / (buttonWidth_ + buttonGap_);
}

RECT CUIKTabBar::TabRect() const {
    CRect client(0, 0, 0, 0);
    if (parent_ && parent_->GetSafeHwnd()) parent_->GetClientRect(&client);
    client.top += stripHeight_;
    return client;
}

// An index out of range gives null, so callers pass current_ here even when it is -1. GetButton
// does the same for tabs scrolled out of the strip.
CUIKTabEntry* CUIKTabBar::GetTab(int index) const {
    if (index < 0 || index >= tabs_.GetCount()) return nullptr;
    return static_cast<CUIKTabEntry*>(const_cast<CUIKList&>(tabs_).GetAt(index));
}

CUIKButton* CUIKTabBar::GetButton(int position) const {
    if (position < 0 || position >= buttons_.GetCount()) return nullptr;
    return static_cast<CUIKButton*>(const_cast<CUIKList&>(buttons_).GetAt(position));
}

CUIKWinChildWnd* CUIKTabBar::GetSeparatedWindow(int index) const {
    if (index < 0 || index >= separated_.GetCount()) return nullptr;
    return static_cast<CUIKWinChildWnd*>(const_cast<CUIKList&>(separated_).GetAt(index));
}

// A button's id is its position plus 1, and first_ + id - 1 leads back to the tab: with first_ at
// 2, id 3 is tab 4. The button goes to the tail, so position has to equal the present button
// count.
CUIKButton* CUIKTabBar::MakeButton(int position, const char* text) {
    int left = (buttonWidth_ + buttonGap_) * position;
    CRect r(left, stripHeight_ - buttonHeight_, left + buttonWidth_, stripHeight_);
    auto* b = new CUIKButton(text ? text : "", r, 0, parent_, static_cast<UINT>(position + 1), CUIK_BUTTON_TAB);
    buttons_.AddTail(b);
    return b;
}

void CUIKTabBar::ReleaseButtons() {
    while (!buttons_.IsEmpty()) static_cast<CUIKButton*>(buttons_.RemoveHead())->Release();
}

int CUIKTabBar::FindView(CUIKView* view) const {
    if (!view) return -1;
    for (int i = 0; i < tabs_.GetCount(); ++i)
        if (GetTab(i)->view == view) return i;
    return -1;
}

void CUIKTabBar::ShowCurrentTab() {
    CUIKTabEntry* e = GetTab(current_);
    if (!e) return;
    if (e->window) e->window->MoveWindow(TabRect());
    if (e->view) {
        e->view->SetActive(1);
        e->view->Show(1);
    }
}

// Button j stands for tab first_ + j, so a change of first_ needs this call to bring names and
// states in line. State 2 marks the current tab and 0 the others; Deactivate uses 1 for the
// selected tab of an inactive bar.
void CUIKTabBar::Relabel() {
    for (int j = 0; j < buttons_.GetCount(); ++j) {
        int index = first_ + j;
        if (index < 0 || index >= tabs_.GetCount()) continue;
        CUIKButton* b = GetButton(j);
        CUIKTabEntry* e = GetTab(index);
        b->SetName(CUIKString(e ? e->name : "noname"));
        b->SetTabButtonState(index == current_ ? 2 : 0);
        b->Draw();
    }
}

void CUIKTabBar::FillEmpty(CDC* dc) {
    if (!parent_ || !parent_->GetSafeHwnd()) return;
    CDC* use = dc;
    if (!use) use = parent_->GetDC();
    if (!use) {
        PrintStatus(kResourcesLow, 1);
        return;
    }
    CRect client;
    parent_->GetClientRect(&client);
    use->FillSolidRect(&client, GetUIColor(6));
    if (!dc) parent_->ReleaseDC(use);
}

// The tab takes a reference of its own on the view, so the caller keeps the one it has. A full
// strip gets no new button but shows the right spin button, an empty bar starts at tab 0, and
// otherwise a button is added at the end. SelectTab then brings the new tab into view.
int CUIKTabBar::AddTab(const CUIKString& name, CUIKView* view) {
    auto* window = new CUIKWindow;
    // A view draws its items whenever their state changes; they must not
    // cover the view's own controls (a setup's name field, a tree).
    window->Create("tabwindow", TabRect(), parent_, WS_CHILD | WS_CLIPCHILDREN, 0, 0);
    window->SetActivatable(1);
    auto* entry = new CUIKTabEntry;
    entry->view = view;
    entry->window = window;
    entry->SetName(name.GetString());
    tabs_.AddTail(entry);
    int b = buttons_.GetCount();
    int n = VisibleButtons();
    if (view) view->AddRef();
    if (b >= n) {
        if (view) {
            view->SetWindowsFrame(window);
            view->Show(0);
        }
        rightSpin_->Show();
        rightSpin_->Draw();
    } else if (b == 0) {
        current_ = first_ = 0;
        if (view) {
            view->SetWindowsFrame(window);
            view->Show(1);
        }
        MakeButton(0, entry->name)->SetTabButtonState(2);
    } else {
        if (view) view->SetWindowsFrame(window);
        MakeButton(b, entry->name);
    }
    // Needed for the first tab: current_ is 0 by then, so SelectTab below finds the tab already
    // current and returns without showing it.
    ShowCurrentTab();
    if (gActiveBar != this) {
        if (gActiveBar) gActiveBar->Deactivate();
        gActiveBar = this;
    }
    SelectTab(tabs_.GetCount() - 1);
    return 0;
}

// Takes over the record with the references it holds, so there is no AddRef here. In a bar that
// had tabs the current one stays current; selecting the new one is left to the caller, as in
// DropTab.
int CUIKTabBar::AddTabEntry(CUIKTabEntry* entry) {
    if (!entry) return UIKResult::NothingDone;
    if (CUIKTabEntry* cur = GetTab(current_))
        if (cur->view) cur->view->Show(0);
    bool hadTabs = !tabs_.IsEmpty();
    tabs_.AddTail(entry);
    if (entry->window && entry->window->GetWnd() && entry->window->GetWnd()->GetSafeHwnd()) {
        // The window may still be a child of another bar's parent or of a separate window. It
        // changes parent first, because TabRect is in the coordinates of this bar's parent.
        entry->window->GetWnd()->SetParent(parent_);
        entry->window->MoveWindow(TabRect());
    }
    if (entry->view) entry->view->Show(1);
    int b = buttons_.GetCount();
    int n = VisibleButtons();
    if (b >= n) {
        rightSpin_->Show();
        rightSpin_->Draw();
        // Scrolls until the last tab is in view, where ScrollRight returns -49. It returns 0 also
        // when there is nothing to scroll, and then the guard ends the loop.
        for (int guard = tabs_.GetCount() + 2; guard > 0 && ScrollRight() == 0; --guard) {}
    } else {
        if (!hadTabs) current_ = first_ = 0;
        MakeButton(b, entry->name);
        Relabel();
    }
    ShowCurrentTab();
    if (gActiveBar != this) {
        if (gActiveBar) gActiveBar->Deactivate();
        gActiveBar = this;
    }
    return 0;
}

// Returns -23 when there is no such tab. The record's references are given back, so whoever needs
// the view or window afterwards must hold its own, as DropTab does through the drag record.
int CUIKTabBar::RemoveTabAt(int index) {
    CUIKTabEntry* entry = GetTab(index);
    if (!entry) return -23;
    if (entry->view) {
        entry->view->Show(0);
        entry->view->SetActive(0);
    }
    tabs_.Remove(entry);
    ReleaseEntry(entry);
    int t = tabs_.GetCount();
    int n = VisibleButtons();
    // The buttons from the removed one on take the names of their new tabs.
    for (int j = std::max(0, index - first_); j < buttons_.GetCount(); ++j)
        if (CUIKTabEntry* e = GetTab(first_ + j)) GetButton(j)->SetName(CUIKString(e->name));
    // The last button goes when no tab is left for it. With room for 5, going from 3 tabs to 2
    // drops the third button. With room for 3, first_ at 1 and 4 tabs left, 4 - 1 is not below 3
    // and the buttons stay.
    if (t - first_ < n && !buttons_.IsEmpty()) static_cast<CUIKButton*>(buttons_.RemoveTail())->Release();
    if (t == 0) {
        FillEmpty(nullptr);
        ReleaseButtons();
        current_ = first_ = -1;
    }
    if (t <= n && first_ == 0) {
        leftSpin_->Hide();
        rightSpin_->Hide();
    }
    if (t == 0) {
        leftSpin_->Hide();
        rightSpin_->Hide();
        return 0;
    }
    if (current_ >= t) current_ = t - 1;
    int select = current_;
    // SelectTabButton returns early for the tab that is already current; -1 makes it go through
    // and show the tab.
    current_ = -1;
    // The tab now at the current position shows afresh; its old view is gone.
    if (select - first_ + 1 >= 1 && select - first_ + 1 <= buttons_.GetCount())
        SelectTabButton(select - first_ + 1);
    else
        current_ = select;
    // Fills free places by scrolling back. ScrollLeft lowers first_ on each pass, so the loop ends
    // even when no button is added.
    while (buttons_.GetCount() < n && first_ > 0) {
        ScrollLeft();
        if (t - first_ == n) rightSpin_->Hide();
    }
    return 0;
}

// Scrolls until the tab has a button, then selects that. With 8 tabs, 4 buttons and first_ at 2,
// tab 7 would be at place 6; two steps right make first_ 4 and the place 4. Tab 0 would be at
// place -1, and two steps left bring it to 1.
int CUIKTabBar::SelectTab(int index) {
    int n = VisibleButtons();
    int p = index - first_ + 1;
    if (p > n)
        for (int i = 0; i < p - n; ++i) ScrollRight();
    else if (p < 1)
        for (int i = 0; i < 1 - p; ++i) ScrollLeft();
    p = index - first_ + 1;
    // std::clamp needs an upper bound not below the lower one, hence at least 1 even when no
    // button fits.
    SelectTabButton(std::clamp(p, 1, std::max(n, 1)));
    return 0;
}

// An id without a button is ignored. Otherwise this bar becomes the active one, the mark moves
// from the old button to the new, and the old view hides before the new one shows.
int CUIKTabBar::SelectTabButton(int id) {
    int b = buttons_.GetCount();
    if (id < 1 || id > b) return 0;
    if (gActiveBar != this) {
        if (gActiveBar) gActiveBar->Deactivate();
        gActiveBar = this;
    }
    CUIKButton* button = GetButton(id - 1);
    // State 1 was left by Deactivate on the selected tab. Its view is still in place, so it only
    // needs activation and the focus.
    if (button->GetTabButtonState() == 1) {
        button->SetTabButtonState(2);
        button->Draw();
        if (CUIKTabEntry* cur = GetTab(current_))
            if (cur->window && cur->window->GetWnd() && cur->window->GetWnd()->GetSafeHwnd()) {
                cur->window->GetWnd()->SendMessage(CUIKWM_ACTIVATE, 0, 0);
                cur->window->SetFocus();
            }
    }
    int index = first_ + id - 1;
    if (index == current_) return 0;
    if (CUIKTabEntry* old = GetTab(current_)) {
        if (CUIKButton* ob = GetButton(current_ - first_)) {
            ob->SetTabButtonState(0);
            ob->Draw();
        }
        if (old->view) {
            old->view->Show(0);
            old->view->SetActive(0);
        }
    }
    current_ = index;
    button->SetTabButtonState(2);
    button->Draw();
    ShowCurrentTab();
    return 0;
}

int CUIKTabBar::SelectNextTab() {
    int t = tabs_.GetCount();
    if (t == 0) return 0;
    return SelectTab(current_ + 1 >= t ? 0 : current_ + 1);
}

int CUIKTabBar::SelectPreviousTab() {
    int t = tabs_.GetCount();
    if (t == 0) return 0;
    return SelectTab(current_ - 1 < 0 ? t - 1 : current_ - 1);
}

// Moves the strip by one tab and leaves the selection alone. With 6 tabs and 4 buttons first_ can
// reach 2, where 6 - 2 equals 4 and the right spin button hides; the next call returns -49.
int CUIKTabBar::ScrollRight() {
    int t = tabs_.GetCount();
    int n = VisibleButtons();
    if (t <= n) return 0;
    if (t - first_ <= n) return -49;
    leftSpin_->Show();
    leftSpin_->Draw();
    ++first_;
    if (t - first_ == n) rightSpin_->Hide();
    Relabel();
    return 0;
}

int CUIKTabBar::ScrollLeft() {
    if (first_ <= 0) return 0;
    int t = tabs_.GetCount();
    int n = VisibleButtons();
    int b = buttons_.GetCount();
    if (b < n && t >= n) MakeButton(b, "");
    --first_;
    if (t <= n) {
        rightSpin_->Hide();
    } else {
        rightSpin_->Show();
        rightSpin_->Draw();
    }
    if (first_ == 0) leftSpin_->Hide();
    Relabel();
    return 0;
}

void CUIKTabBar::Activate() {
    if (gActiveBar == this) return;
    if (gActiveBar) gActiveBar->Deactivate();
    if (CUIKButton* b = GetButton(current_ - first_)) {
        b->SetTabButtonState(2);
        b->Draw();
    }
    if (CUIKTabEntry* cur = GetTab(current_))
        if (cur->window && cur->window->GetWnd() && cur->window->GetWnd()->GetSafeHwnd()) {
            cur->window->GetWnd()->SendMessage(CUIKWM_ACTIVATE, 0, 0);
            cur->window->SetFocus();
        }
    gActiveBar = this;
}

// current_ stays and the button keeps a mark of its own, so Activate can resume from there.
// gActiveBar is left alone; the caller sets it to the new bar.
void CUIKTabBar::Deactivate() {
    if (CUIKButton* b = GetButton(current_ - first_)) {
        b->SetTabButtonState(1);
        b->Draw();
    }
}

CUIKView* CUIKTabBar::GetCurrentView() {
    CUIKTabEntry* e = GetTab(current_);
    return e ? e->view : nullptr;
}

int CUIKTabBar::IsCurrentView(CUIKView* view) { return view && GetCurrentView() == view ? TRUE : FALSE; }

int CUIKTabBar::ActivateView(CUIKView* view) {
    int i = FindView(view);
    if (i < 0) return UIKResult::NothingDone;
    return SelectTab(i);
}

int CUIKTabBar::CloseView(CUIKView* view) {
    int i = FindView(view);
    if (i < 0) return UIKResult::NothingDone;
    CloseTab(i);
    return 0;
}

// The record holds a copy of the name, so it has to be renewed along with the button. A tab
// scrolled out has no button; Relabel names it on its return.
int CUIKTabBar::RenameView(CUIKView* view) {
    int i = FindView(view);
    if (i < 0) return UIKResult::NothingDone;
    CUIKTabEntry* e = GetTab(i);
    e->SetName(view->GetName());
    if (CUIKButton* b = GetButton(i - first_)) {
        b->SetName(CUIKString(e->name));
        b->Draw();
    }
    return 0;
}

int CUIKTabBar::CanCloseTab(int index) {
    if (fullViewParent_ && tabs_.GetCount() == 1) return FALSE;
    CUIKTabEntry* e = GetTab(index);
    if (!e) return FALSE;
    if (!e->view || !e->view->GetEditor()) return TRUE;
    return e->view->GetEditor()->CanDeleteView(e->view);
}

// Returns -29 for no such tab and -50 when the editor refuses. The last tab of a bar in full view
// is kept, and the result is 0 there too.
int CUIKTabBar::CloseTab(int index) {
    if (fullViewParent_ && tabs_.GetCount() == 1) return 0;
    CUIKTabEntry* e = GetTab(index);
    if (!e) return -29;
    CUIKView* view = e->view;
    CUIKEditor* editor = view ? view->GetEditor() : nullptr;
    if (editor && !editor->CanDeleteView(view)) return -50;
    // The editor's reference keeps the view alive past the tab.
    RemoveTabAt(index);
    if (editor) editor->RemoveView(view);
    return 0;
}

int CUIKTabBar::CloseTabButton(int id) { return CloseTab(first_ + id - 1); }

int CUIKTabBar::TabCommand(int id, int action) {
    if (action == 1) return MoveTabToSeparateWindow(id);
    if (action == 2) return CloseTab(first_ + id - 1);
    return 0;
}

// The new window is created before the tab is changed, so a failure leaves the tab in the bar. On
// a screen of 1920 by 1080 it opens at 480, 270 with a size of 960 by 540.
int CUIKTabBar::MoveTabToSeparateWindow(int id) {
    if (id < 1 || id > buttons_.GetCount()) return 0;
    int index = first_ + id - 1;
    CUIKTabEntry* e = GetTab(index);
    if (!e || !e->window || !e->window->IsCreated()) return 0;
    auto* child = new CUIKWinChildWnd(e->window, e->view, this);
    int w = ::GetSystemMetrics(SM_CXSCREEN);
    int h = ::GetSystemMetrics(SM_CYSCREEN);
    CUIKAppServices* app = GetUIKApp();
    CWnd* owner = app ? app->GetMainFrameWnd() : nullptr;
    HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(532));
    LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, theArrowCursor, nullptr, icon);
    if (!child->CreateEx(WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE, cls, e->name, WS_OVERLAPPEDWINDOW | WS_VISIBLE, w / 4,
                         h / 4, w / 2, h / 2, owner ? owner->GetSafeHwnd() : nullptr, nullptr)) {
        delete child;
        return 0;
    }
    child->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    e->window->SetDetached(TRUE);
    if (e->view) e->view->Show(1);
    CWnd* tabWnd = e->window->GetWnd();
    tabWnd->SetParent(child);
    CRect client;
    child->GetClientRect(&client);
    tabWnd->MoveWindow(&client, TRUE);
    if (e->view) e->view->SetActive(0);
    // With both pointers null, RemoveTabAt neither hides the view nor releases it or the window,
    // which now live in the separate window.
    e->view = nullptr;
    e->window = nullptr;
    RemoveTabAt(index);
    separated_.AddTail(child);
    return 0;
}

// The record takes both pointers without AddRef, so the caller hands over its references.
// AddTabEntry shows the view, which is why it is hidden again when other tabs exist.
void CUIKTabBar::ReturnFloatingView(CUIKView* view, CUIKWindow* viewWindow, const char* title) {
    auto* entry = new CUIKTabEntry;
    entry->view = view;
    entry->window = viewWindow;
    entry->SetName(title);
    AddTabEntry(entry);
    if (tabs_.GetCount() == 1) {
        // AddTabEntry can have made tab 0 current already; -1 keeps SelectTab from returning
        // early.
        current_ = -1;
        SelectTab(0);
    } else if (view) {
        view->Show(0);
    }
}

void CUIKTabBar::ForgetSeparatedWindow(CUIKWinChildWnd* window) { separated_.Remove(window); }

// Each window leaves the list before it is destroyed, so the loop ends whatever the teardown does
// through ForgetSeparatedWindow.
void CUIKTabBar::CloseSeparatedWindows() {
    while (!separated_.IsEmpty()) {
        auto* w = static_cast<CUIKWinChildWnd*>(separated_.RemoveTail());
        if (::IsWindow(w->GetSafeHwnd())) w->DestroyWindow();
    }
}

// fullViewParent_ keeps the parent to go back to and also tells which way to switch. The id is
// only checked; the whole bar changes over, not one tab.
int CUIKTabBar::ToggleFullView(int id) {
    if (id < 1 || id > buttons_.GetCount()) return 0;
    CUIKMainWindow* main = MainWindow();
    CUIKAppServices* app = GetUIKApp();
    auto* frameWnd = dynamic_cast<CUIKWinFrame*>(parent_);
    CUIKFrame* frame = frameWnd ? frameWnd->GetFrame() : nullptr;
    if (!parent_ || !parent_->GetSafeHwnd()) return 0;
    if (fullViewParent_) {
        if (main) main->Show();
        parent_->SetParent(fullViewParent_);
        parent_->MoveWindow(&fullViewRect_, TRUE);
        parent_->ShowWindow(SW_SHOW);
        fullViewParent_ = nullptr;
        if (app) app->SetViewFullScreen(0);
    } else {
        if (main) main->HideOtherFrames(frame);
        HWND p = ::GetParent(parent_->GetSafeHwnd());
        RECT r;
        parent_->GetWindowRect(&r);
        // Turns the screen rectangle, taken as two points, into the old parent's client
        // coordinates, which MoveWindow needs on the way back.
        if (p) ::MapWindowPoints(nullptr, p, reinterpret_cast<POINT*>(&r), 2);
        fullViewRect_ = r;
        fullViewParent_ = CWnd::FromHandle(p);
        if (frame) frame->ShowOverMainArea();
        if (app) app->SetViewFullScreen(1);
    }
    return 0;
}

// Only prepares the move; DropTab carries it out. With Alt held, the press drags the status bar or
// the vertical bar instead, depending on the two flags.
int CUIKTabBar::BeginTabDrag(int id) {
    CUIKAppServices* app = GetUIKApp();
    if (app && app->IsViewFullScreen()) return 0;
    CUIKMainWindow* main = MainWindow();
    if (::GetKeyState(VK_MENU) < 0) {
        if (main && isSchematic_) main->StartDragStatusBar();
        if (main && isOrganizer_) main->StartDragVerticalBar();
        return 0;
    }
    if (id < 1 || id > buttons_.GetCount()) return 0;
    int index = first_ + id - 1;
    SelectTab(index);
    CUIKTabEntry* e = GetTab(index);
    if (!e) return 0;
    POINT hot{0, 0};
    CImageList* image = nullptr;
    if (CUIKButton* b = GetButton(index - first_)) image = b->CreateDragImage(&hot);
    if (main && image) {
        if (main->BeginDrag(nullptr, image, hot.x, hot.y, this, 0) != 0) delete image;
    } else {
        delete image;
    }
    if (gDragEntry) ReleaseEntry(gDragEntry);
    // The copy has the same pointers but no references yet, so it takes its own. They keep view
    // and window alive when DropTab removes the tab from its source.
    gDragEntry = new CUIKTabEntry(*e);
    if (gDragEntry->view) gDragEntry->view->AddRef();
    if (gDragEntry->window) gDragEntry->window->AddRef();
    gDragSource = this;
    gDragIndex = index;
    return 0;
}

// Without a source, a leftover record is released. A drop on the bar it came from changes no tab.
// From another bar, the tab is removed there, added here as the last one and selected.
int CUIKTabBar::DropTab() {
    if (!gDragSource) {
        ReleaseEntry(gDragEntry);
        gDragEntry = nullptr;
        return 0;
    }
    if (gDragSource == this) {
        ReleaseEntry(gDragEntry);
        gDragEntry = nullptr;
        gDragSource = nullptr;
        gDragIndex = -1;
        return 0;
    }
    CUIKTabBar* source = gDragSource;
    int index = gDragIndex;
    gDragSource = nullptr;
    gDragIndex = -1;
    source->RemoveTabAt(index);
    CUIKTabEntry* entry = gDragEntry;
    gDragEntry = nullptr;
    AddTabEntry(entry);
    SelectTabButton(buttons_.GetCount());
    if (CUIKMainWindow* main = MainWindow()) main->EndDrag(nullptr, nullptr, nullptr);
    return 0;
}

// Brings the button count to the smaller of places and tabs, but does not drop the last button.
// Going from 5 places to 3 with 5 tabs removes two buttons, sets first_ to 0 and shows the right
// spin button.
int CUIKTabBar::OnSize() {
    int n = VisibleButtons();
    int t = tabs_.GetCount();
    bool changed = false;
    while (buttons_.GetCount() < n && buttons_.GetCount() < t) {
        MakeButton(buttons_.GetCount(), "");
        changed = true;
    }
    while (buttons_.GetCount() > n && buttons_.GetCount() > 1) {
        static_cast<CUIKButton*>(buttons_.RemoveTail())->Release();
        changed = true;
    }
    if (changed) {
        first_ = 0;
        Relabel();
    }
    int b = buttons_.GetCount();
    if (b == t) {
        leftSpin_->Hide();
        rightSpin_->Hide();
    } else if (b < t) {
        rightSpin_->Show();
        rightSpin_->Draw();
    }
    CRect client(0, 0, 0, 0);
    if (parent_ && parent_->GetSafeHwnd()) parent_->GetClientRect(&client);
    int w = client.right;
    leftSpin_->MoveWindow(w - 18, 8, w - 10, 19, TRUE);
    rightSpin_->MoveWindow(w - 10, 8, w - 2, 19, TRUE);
    ShowCurrentTab();
    return 0;
}

// With tabs present only the strip is filled, as the current tab's window covers the area below. A
// DC fetched here is released here; one passed in stays with the caller.
int CUIKTabBar::EraseBackground(CDC* dc) {
    if (!parent_ || !parent_->GetSafeHwnd()) return 0;
    if (tabs_.IsEmpty()) {
        FillEmpty(dc);
        return 0;
    }
    CDC* use = dc ? dc : parent_->GetDC();
    if (!use) {
        PrintStatus(kResourcesLow, 1);
        return 0;
    }
    CRect client;
    parent_->GetClientRect(&client);
    client.bottom = client.top + stripHeight_;
    use->FillSolidRect(&client, GetUIColor(6));
    if (!dc) parent_->ReleaseDC(use);
    return 0;
}

// Returns the earlier setting, like SetSchematic. BeginTabDrag reads both flags for a drag with
// Alt.
int CUIKTabBar::SetOrganizer(int organizer) {
    int old = isOrganizer_;
    isOrganizer_ = organizer;
    return old;
}

int CUIKTabBar::SetSchematic(int schematic) {
    int old = isSchematic_;
    isSchematic_ = schematic;
    return old;
}
