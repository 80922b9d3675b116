// The schematic view's filter box and debugging tools: the view makes them
// through the makers registered here, and they reach the view through the
// small interfaces they were written against.
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "host/Host.h"
#include "host/Errors.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/debugger/DebuggingToolsDialog.h"
#include "schematic/editor/debugger/DebuggingToolsWindow.h"
#include "schematic/editor/view/SchematicViewDebugParts.h"
#include "schematic/editor/parts/SchematicViewParts.h"
#include "schematic/editor/view/UIKSchematicFilterBox.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKWindow.h"

namespace {

// Parent for the dialogs and windows of the parts below. While the view has no window of its own
// yet, the main frame takes its place.
CWnd* ViewWindow(CUIKSchematicView* view) {
    CUIKWindow* window = view ? view->GetWindow() : nullptr;
    if (window && window->GetWnd()) return window->GetWnd();
    return GetHost()->GetMainFrameWnd();
}

// Lets the debugging tools reach the view through SchematicDebugView by forwarding each call. The
// view pointer is not owned and not checked, so the view must outlive this object;
// ViewDebuggingTools::Create refuses a null view before making one.
class ViewDebugSide : public SchematicDebugView {
public:
    explicit ViewDebugSide(CUIKSchematicView* view) : view_(view) {}
    // A script counts as shown while it is not hidden from the column.
    int ShowsScriptOf(QzObject* object) override { return view_->GetScriptColumn().IsObjectScriptShown(object); }
    int ShowsScript(QzObject* object) override { return view_->GetScriptColumn().IsBehaviorScriptShown(object); }
    int SetRedrawOnBreakpoint(int redraw) override { return view_->SetRedrawOnBreakpoint(redraw); }
    void FocusNode(VNode* node) override { view_->FocusNode(node, 1); }
    void SelectOnly(VNode* node) override { view_->GetSelection().SelectOnly(view_->GetVectorWindow(), node, 1); }
    void Redraw() override { view_->Redraw(); }
    // The toolbar button is cleared first, so that the redraw which follows already shows it
    // unchecked.
    void UncheckDebugButton() override {
        view_->GetToolbar().SetButtonCheck(kTbDebug, 0);
        view_->Redraw();
    }
    CWnd* GetDebugParentWindow() override { return ViewWindow(view_); }

private:
    CUIKSchematicView* view_;
};

// Owns the debugging window together with the adapter the window talks through. Until Create
// succeeds window_ is null, and then the calls below do nothing or answer 0, so the view may use
// this object without asking first whether the window exists.
class ViewDebuggingTools : public DebuggingToolsWindowBase {
public:
    ~ViewDebuggingTools() override {
        // The window goes before the adapter, because it was given side_ in Create and may still
        // call it while being released.
        if (window_) window_->Release();
        window_ = nullptr;
        delete side_;
    }
    // Returns 1 on success and 0 on failure, the reverse of ViewFilterBox::Create, where 0 means
    // success.
    int Create(CUIKSchematicView* view) override {
        if (!view) return 0;
        side_ = new ViewDebugSide(view);
        window_ = new DebuggingToolsWindow;
        if (window_->Create(side_)) return 1;
        // Clearing the pointer after a failed creation puts the object back into its inert state.
        // The adapter stays until the destructor deletes it.
        window_->Release();
        window_ = nullptr;
        return 0;
    }
    int IsShown() override { return window_ ? window_->IsShown() : 0; }
    // The result is 0 whether or not a window was shown, so it tells a caller nothing; IsShown
    // gives the state.
    int ShowWindow(bool reset) override {
        if (window_) window_->ShowWindow(reset ? 1 : 0);
        return 0;
    }
    int HideWindow() override {
        if (window_) window_->HideWindow();
        return 0;
    }
    void RemoveBreakpointsOfElements(VirtualArray* ids) override {
        if (window_) window_->RemoveBreakpointsOfElements(ids);
    }
    // A nonzero answer means that a breakpoint was removed, which is what ToggleBreakpoint decides
    // on.
    int RemoveBreakpointByElementId(std::uint32_t id) override {
        return window_ ? window_->RemoveBreakpointByElementId(id, 1) : 0;
    }
    int AddBreakpoint(VNode* element) override { return window_ ? window_->AddBreakpoint(element) : 0; }
    int SaveBreakpoints(QzStateChunk* chunk) override {
        if (window_) window_->SaveBreakpoints(chunk);
        return 0;
    }
    int LoadBreakpoints(QzStateChunk* chunk) override {
        if (window_) window_->LoadBreakpoints(chunk);
        return 0;
    }
    int CheckBreakpointsReached() override { return window_ ? window_->CheckBreakpointsReached() : 0; }

private:
    ViewDebugSide* side_ = nullptr;
    DebuggingToolsWindow* window_ = nullptr;
};

// The filter box's counterpart of ViewDebugSide, with the same unowned view pointer. Selection
// calls that need a window receive the view's current vector window here, so the filter box never
// has to hold one.
class ViewFilterSide : public SchematicFilterView {
public:
    explicit ViewFilterSide(CUIKSchematicView* view) : view_(view) {}
    // Hands out the address of the column's own list rather than a copy, so the filter box sees
    // scripts being added and removed.
    CUIKList* GetScriptList() override { return &view_->GetScriptColumn().Scripts(); }
    int GetSelectionIDs(CUIKList* ids) override { return view_->GetSelection().GetSelectionIDs(ids); }
    int GetSelectionCount() override { return view_->GetSelection().GetSelectionCount(); }
    int AddToSelection(VNode* node, int unique, int notify) override {
        return view_->GetSelection().AddToSelection(node, unique, notify);
    }
    int RemoveFromSelection(VNode* node, int notify) override {
        return view_->GetSelection().RemoveFromSelection(node, notify);
    }
    int DeselectAll(int redraw, int notify) override {
        return view_->GetSelection().DeselectAll(view_->GetVectorWindow(), redraw, notify);
    }
    int SelectOnly(VNode* node, int notify) override {
        return view_->GetSelection().SelectOnly(view_->GetVectorWindow(), node, notify);
    }
    int SetSelection(CUIKList* ids, int notify, int redraw) override {
        return view_->GetSelection().SetSelection(view_->GetVectorWindow(), ids, notify, redraw);
    }
    int DeleteSelection(int redraw) override {
        return view_->GetSelection().DeleteSelection(view_->GetVectorWindow(), redraw);
    }
    void ShowNode(VNode* node) override {
        // Looks up the window of mode 1 on each call instead of remembering it. When there is none
        // the request is dropped.
        if (CUIKVectorWindow* w = view_->GetWindowSet().FindWindowByMode(1)) w->ShowNode(node, false);
    }
    void SetFilterBoxButton(int check) override { view_->GetToolbar().SetButtonCheck(kTbFilterBox, check); }
    void FocusGraphWindow() override {
        if (CUIKVectorWindow* w = view_->GetWindowSet().FindWindowByMode(1)) w->SetFocus();
    }
    void Redraw() override { view_->Redraw(); }
    CWnd* GetFilterParentWindow() override { return ViewWindow(view_); }

private:
    CUIKSchematicView* view_;
};

// Owns the filter box and its adapter in the same way as ViewDebuggingTools. Selection and element
// events that arrive while there is no box are dropped.
class ViewFilterBox : public CUIKSchematicFilterBoxBase {
public:
    ~ViewFilterBox() override {
        // The box is released before the adapter it was created with, since it may still use the
        // adapter on its way out.
        if (box_) box_->Release();
        box_ = nullptr;
        delete side_;
    }
    // Returns 0 on success, AppError::BadArgument for a null view and -1 when the box could not be
    // created. After either failure box_ is null and the forwarding methods are inert.
    int Create(CUIKSchematicView* view) override {
        if (!view) return AppError::BadArgument;
        side_ = new ViewFilterSide(view);
        box_ = new CUIKSchematicFilterBox;
        if (box_->CreateFor(side_)) return 0;
        box_->Release();
        box_ = nullptr;
        return -1;
    }
    int IsOpen() override { return box_ ? box_->IsOpen() : 0; }
    int Open() override {
        if (box_) box_->Open();
        return 0;
    }
    int Close() override { return box_ ? box_->Close() : 0; }
    void OnElementSelected(VNode* node) override {
        if (box_) box_->OnElementSelected(node);
    }
    void OnElementDeselected(VNode* node) override {
        if (box_) box_->OnElementDeselected(node);
    }
    void OnSelectionCleared() override {
        if (box_) box_->OnSelectionCleared();
    }
    void OnElementsSelected(CUIKList* nodes) override {
        if (box_) box_->OnElementsSelected(nodes);
    }
    void RenameElement(VNode* node) override {
        if (box_) box_->RenameElement(node);
    }
    void RemoveElement(VNode* node) override {
        if (box_) box_->RemoveElement(node);
    }
    void Clear() override {
        if (box_) box_->Clear();
    }
    void Refresh() override {
        if (box_) box_->RefreshList(1);
    }

private:
    ViewFilterSide* side_ = nullptr;
    CUIKSchematicFilterBox* box_ = nullptr;
};

// Both makers return an object not yet bound to a view. The caller owns it and has to call Create
// with the view before the object does anything.
DebuggingToolsWindowBase* MakeDebuggingTools() { return new ViewDebuggingTools; }
CUIKSchematicFilterBoxBase* MakeFilterBox() { return new ViewFilterBox; }

}  // namespace

// Removal is tried first and its answer tells whether a breakpoint was there: nonzero ends the
// toggle, 0 leads to adding one. The element must not be null, as its id is read at once.
void DebuggingToolsWindowBase::ToggleBreakpoint(VNode* element) {
    if (!RemoveBreakpointByElementId(static_cast<std::uint32_t>(element->GetID()))) AddBreakpoint(element);
}

// Has to run before a view asks for its debugging tools or filter box, because the makers are
// registered nowhere else in this code.
void InstallSchematicViewParts() {
    SetDebuggingToolsWindowMaker(&MakeDebuggingTools);
    SetSchematicFilterBoxMaker(&MakeFilterBox);
}
