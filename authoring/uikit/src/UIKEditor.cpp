// Editor and view bases.
#include "uikit/UIKEditor.h"

#include <cstring>

#include "uikit/UIKApp.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKMainWindow.h"

// ---------------------------------------------------------------- CUIKEditor

CUIKEditor::CUIKEditor(QzGUID guid, CUIKEntitySet*, CUIKWindow*) : guid_(guid) {
    // Only the guid is taken from the arguments; the entity set and the window passed in are
    // ignored.
    SetClassID(UIK_CLASS_EDITOR);
    // The editor starts with an empty set of its own. Hold gives it back when another set is put
    // in its place, otherwise the destructor does.
    editedEntity_ = new CUIKEntitySet;
}

CUIKEditor::~CUIKEditor() {
    // Each held set gives back the one reference that the editor owns. The views come last, and
    // each has left the list by the time it is released.
    if (selection_) selection_->Release();
    selection_ = nullptr;
    if (editedEntity_) editedEntity_->Release();
    editedEntity_ = nullptr;
    while (!views_.IsEmpty()) static_cast<CUIKView*>(views_.RemoveHead())->Release();
}

int CUIKEditor::Release() { return CUIKObject::Release(); }

int CUIKEditor::Close() {
    // A view's Close may change the list: walk a copy.
    CUIKList copy;
    views_.Rewind();
    for (void* v = views_.GetCurrent(); !views_.IsAtEnd(); v = views_.Next()) copy.AddTail(v);
    copy.Rewind();
    // The loop reads only the local copy, so it goes on correctly when closing a view leads to
    // RemoveView, which shortens views_ and, after the last view, releases the editor.
    for (void* v = copy.GetCurrent(); !copy.IsAtEnd(); v = copy.Next()) static_cast<CUIKView*>(v)->Close();
    return 0;
}

int CUIKEditor::IsUnique() { return unique_; }

int CUIKEditor::SetUnique(int unique) {
    int old = unique_;
    unique_ = unique;
    return old;
}

int CUIKEditor::IsIndestructible() { return indestructible_; }

int CUIKEditor::SetIndestructible(int indestructible) {
    int old = indestructible_;
    indestructible_ = indestructible;
    return old;
}

int CUIKEditor::CanDeleteView(CUIKView* view) {
    // An editor that is not indestructible lets go of its views freely. Otherwise a view may go
    // only while another of the same class stays. The view itself is counted: two of a class give
    // 2 and the answer 1, a single one gives 1 and the answer 0.
    if (!indestructible_) return 1;
    if (!view) return 0;
    int same = 0;
    views_.Rewind();
    for (void* v = views_.GetCurrent(); !views_.IsAtEnd(); v = views_.Next())
        if (static_cast<CUIKView*>(v)->GetClassID() == view->GetClassID()) ++same;
    return same > 1 ? 1 : 0;
}

CUIKEntitySet* CUIKEditor::GetEditedEntity() { return editedEntity_; }

// Puts a set into a slot that owns one reference to it: the old set is released and the new one
// gains a reference. A null set just empties the slot. The edited entity and the selection both go
// through here.
void CUIKEditor::Hold(CUIKEntitySet** slot, CUIKEntitySet* set) {
    // Holding the set already held again would add a reference per call that
    // nobody gives back.
    if (*slot == set) return;
    if (*slot) (*slot)->Release();
    *slot = set;
    if (set) set->AddRef();
}

int CUIKEditor::SetEditedEntity(CUIKEntitySet* set) {
    Hold(&editedEntity_, set);
    return 0;
}

int CUIKEditor::SetWindowsFrame(CUIKWindow*) { return 0; }

int CUIKEditor::RemoveView(CUIKView* view) {
    // The list's reference is given back only if the view was really in the list, so removing it
    // twice does not release it twice.
    if (view && views_.Remove(view)) view->Release();
    // An editor without views ends itself: it is taken off the application's list and then drops
    // its own reference. It may be gone after Release, so nothing below may touch a member, and
    // callers must not rely on the editor afterwards.
    if (views_.IsEmpty()) {
        if (CUIKAppServices* app = GetUIKApp()) app->RemoveEditor(this);
        Release();
    }
    return 0;
}

int CUIKEditor::FirstAvailableViewName(CUIKString*) { return 0; }
int CUIKEditor::NextAvailableViewName(CUIKString*) { return 0; }
int CUIKEditor::AvailableView() { return 0; }
CUIKEntitySet* CUIKEditor::GetSelection() { return selection_; }

int CUIKEditor::SetSelection(CUIKEntitySet* set, CUIKView*) {
    // The view that made the selection is not recorded.
    Hold(&selection_, set);
    return 0;
}

int CUIKEditor::LoadInterfaceData(QzInterfaceObjectManager*) { return 0; }
int CUIKEditor::SaveInterfaceData(QzInterfaceObjectManager*) { return 0; }
int CUIKEditor::LoadPreferences() { return 0; }
int CUIKEditor::SavePreferences() { return 0; }
int CUIKEditor::ResetPreferences() { return 0; }

CUIKView* CUIKEditor::GetView(CUIKString name) {
    views_.Rewind();
    for (void* v = views_.GetCurrent(); !views_.IsAtEnd(); v = views_.Next()) {
        const char* n = static_cast<CUIKView*>(v)->GetName();
        // The comparison is exact, including case. Views without a name are passed over, and of
        // two with the same name the first in the list is found.
        if (n && std::strcmp(n, name.GetString()) == 0) return static_cast<CUIKView*>(v);
    }
    return nullptr;
}

CUIKView* CUIKEditor::GetView(int index) {
    if (index < 0 || index >= views_.GetCount()) return nullptr;
    return static_cast<CUIKView*>(views_.GetAt(index));
}

CUIKView* CUIKEditor::GetViewFromID(unsigned id) {
    views_.Rewind();
    for (void* v = views_.GetCurrent(); !views_.IsAtEnd(); v = views_.Next())
        if (static_cast<CUIKView*>(v)->GetViewId() == id) return static_cast<CUIKView*>(v);
    return nullptr;
}

CUIKView* CUIKEditor::GetCurrentView() {
    views_.Rewind();
    for (void* v = views_.GetCurrent(); !views_.IsAtEnd(); v = views_.Next())
        if (static_cast<CUIKView*>(v)->IsActive()) return static_cast<CUIKView*>(v);
    // When no view is marked active, the last one in the list stands in.
    return static_cast<CUIKView*>(views_.GetTail());
}

// The answer is 1 when there is no set or the set is empty, and 0 when it holds an entity. Callers
// must read it that way round.
int CUIKEditor::HasEditedEntity() { return !editedEntity_ || editedEntity_->IsEmpty() ? 1 : 0; }

// ---------------------------------------------------------------- CUIKView

CUIKView::CUIKView() { SetClassID(UIK_CLASS_VIEW); }

CUIKView::CUIKView(CUIKEditor* editor, CUIKWindow* window, unsigned id)
    : editor_(editor), window_(window), viewId_(id) {
    SetClassID(UIK_CLASS_VIEW);
    if (window_) {
        // The derived view is not built yet: the base's InitializeView runs.
        CUIKView::InitializeView();
        // The hook is set only after the initialisation above, so no window message reaches the
        // view before that has run.
        window_->SetMessageHook(this);
        window_->AddRef();
    }
}

CUIKView::~CUIKView() {
    CloseView();
    if (window_) {
        // The hook goes first, so that messages sent while the window closes do not reach a
        // half-destroyed view. window_ is cleared before Close for the same reason: code called
        // back from there finds no window.
        window_->SetMessageHook(nullptr);
        CUIKWindow* w = window_;
        window_ = nullptr;
        w->Close();
    }
}

int CUIKView::Release() { return CUIKObject::Release(); }

void CUIKView::SetName(const char* name) {
    CUIKObject::SetName(name);
    // The frame shows the view's name, so it is told after the new name is stored. A view outside
    // a frame just keeps the name.
    if (CUIKFrame* frame = GetFrame()) frame->RenameView(this);
}

int CUIKView::InitializeView() { return 0; }
int CUIKView::CloseView() { return 0; }

int CUIKView::Close() {
    if (!window_) return 0;
    CWnd* wnd = window_->GetWnd();
    // The separate window must go before the frame is asked for: GetFrame goes by the window's
    // parent, which is the frame again only once the view is back in its bar.
    if (window_->IsDetached() && wnd && wnd->GetSafeHwnd()) {
        // The separate window gives the view back to its bar as it goes.
        HWND separate = ::GetParent(wnd->GetSafeHwnd());
        if (separate) ::DestroyWindow(separate);
    }
    if (CUIKFrame* frame = GetFrame()) frame->CloseView(this);
    return 0;
}

void CUIKView::NoteFrameChangedSize() { Redraw(); }

int CUIKView::SetWindowsFrame(CUIKWindow* window) {
    // Setting the same window again must change nothing; without this test the view would be
    // closed and initialised afresh.
    if (window == window_) return 0;
    if (window_) {
        // The view is closed while window_ is still valid, and its graphic items are released
        // before it lets go of the window. window_ is cleared before Release, which may destroy
        // the window.
        CloseView();
        window_->SetMessageHook(nullptr);
        window_->ReleaseGraphicItems();
        CUIKWindow* old = window_;
        window_ = nullptr;
        old->Release();
    }
    window_ = window;
    if (window_) {
        window_->AddRef();
        window_->SetMessageHook(this);
        // Runs last, so that a derived InitializeView finds the window held and hooked.
        InitializeView();
    }
    return 0;
}

int CUIKView::RedrawSelection() {
    // A hidden view is not drawn.
    if (shown_ && window_) window_->DrawGraphicItems();
    return 0;
}

int CUIKView::Redraw() {
    if (shown_ && window_) window_->DrawGraphicItems();
    return 0;
}

// Switches between full screen and the normal place on alternate calls. savedParent_ is both the
// parent to go back to and the mark that full screen is on.
int CUIKView::OnFullScreen() {
    CWnd* wnd = window_ ? window_->GetWnd() : nullptr;
    if (!wnd || !wnd->GetSafeHwnd()) return 0;
    HWND h = wnd->GetSafeHwnd();
    if (!savedParent_) {
        int w = ::GetSystemMetrics(SM_CXSCREEN);
        int hgt = ::GetSystemMetrics(SM_CYSCREEN);
        HWND parent = ::GetParent(h);
        RECT r;
        ::GetWindowRect(h, &r);
        // GetWindowRect gives screen coordinates, but a child is moved in its parent's client
        // coordinates. With the parent's client corner at (200, 100), a window at (210, 130) is
        // saved as (10, 30). The 2 converts both corners of the rect.
        if (parent) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        savedRect_ = r;
        // A window without a parent stores the desktop instead, since a null here would read as
        // "not in full screen".
        savedParent_ = parent ? CWnd::FromHandle(parent) : CWnd::GetDesktopWindow();
        ::SetParent(h, ::GetDesktopWindow());
        ::MoveWindow(h, 0, 0, w, hgt, TRUE);
        ::ShowWindow(h, SW_SHOW);
    } else {
        ::SetParent(h, savedParent_->GetSafeHwnd());
        ::MoveWindow(h, savedRect_.left, savedRect_.top, savedRect_.right - savedRect_.left,
                     savedRect_.bottom - savedRect_.top, TRUE);
        ::ShowWindow(h, SW_SHOW);
        // Back to null, so that the next call goes to full screen again.
        savedParent_ = nullptr;
    }
    return 0;
}

int CUIKView::Show(int show) {
    // A view without a window can never count as shown, whatever was asked. In the normal case the
    // previous state is returned.
    if (!window_) {
        shown_ = 0;
        return 0;
    }
    int old = shown_;
    shown_ = show;
    if (show)
        window_->Show();
    else
        window_->Hide();
    return old;
}

int CUIKView::IsActive() { return active_; }

unsigned CUIKView::SetViewId(unsigned id) {
    unsigned old = viewId_;
    viewId_ = id;
    return old;
}

int CUIKView::SetActive(int active) {
    int old = active_;
    active_ = active;
    return old;
}

CUIKFrame* CUIKView::GetFrame() {
    CWnd* wnd = window_ ? window_->GetWnd() : nullptr;
    if (!wnd || !wnd->GetSafeHwnd()) return nullptr;
    HWND parent = ::GetParent(wnd->GetSafeHwnd());
    // FromHandlePermanent finds only windows that already have a lasting CWnd, and the cast
    // accepts only a frame window. With another kind of parent, or none, the view has no frame.
    auto* frameWnd = dynamic_cast<CUIKWinFrame*>(CWnd::FromHandlePermanent(parent));
    return frameWnd ? frameWnd->GetFrame() : nullptr;
}

void CUIKView::ActivateTab() {
    // A detached view sits in its own window and has no tab to bring forward.
    if (!window_ || window_->IsDetached()) return;
    if (CUIKFrame* frame = GetFrame()) frame->ActivateView(this);
}

int CUIKView::IsActivatedInTab() {
    CUIKAppServices* app = GetUIKApp();
    CUIKMainWindow* main = app ? app->GetMainWindow() : nullptr;
    if (!main) return 0;
    // The answer is the position in this array plus one: 1 for the 3D window, 2 for the organizer,
    // 3 for the schematic, and 0 when the view is current in none of them. The order is therefore
    // part of the result.
    CUIKFrame* frames[3] = {main->Get3DWindow(), main->GetOrganizerWindow(), main->GetSchematicWindow()};
    for (int i = 0; i < 3; ++i)
        if (frames[i] && frames[i]->IsCurrentView(this)) return i + 1;
    return 0;
}
