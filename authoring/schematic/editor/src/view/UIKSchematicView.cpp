// The schematic view: its making, toolbar and layout, what it does when
// objects come, change and go or the composition plays, and the parts it
// hands its history.
#include "schematic/editor/history/SchematicHistory.h"
#include "schematic/editor/view/UIKSchematicView.h"

#include <cstring>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzBehavior.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "host/PermanentEditors.h"
#include "Qz2/QzObjectArray.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/edit/SchematicActions.h"
#include "schematic/editor/view/UIKSchematicEditor.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKDialogWindow.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKWindow.h"
#include "SchematicEditorCommon.h"

namespace {

// Rectangle coordinates relative to the client area: a value is taken as
// is, or from the top (T), bottom (B) or right (R) edge plus an offset.
enum Edge : int { kAbs, kTop, kBottom, kRight };
// An edge and an offset from it; Resolve turns the pair into one client coordinate, and with kAbs
// the offset is the result itself.
struct Coord {
    Edge edge;
    int offset;
};
// These four short makers let a table row read as left, top, right, bottom. The letter picks the
// edge, so T(21) is 21 below the client top and B(0) is the bottom edge itself.
constexpr Coord A(int v) { return {kAbs, v}; }
constexpr Coord T(int v) { return {kTop, v}; }
constexpr Coord B(int v) { return {kBottom, v}; }
constexpr Coord R(int v) { return {kRight, v}; }

// One row describes one graphic item. AddToolbar resolves the rectangle, passes the color through
// GetUIColor as an index, and then finds the made item again by id and name together, so that pair
// should stay unique in the toolbar.
struct ToolbarItem {
    const char* name;
    int kind;
    UINT id;
    // Left, top, right, bottom, in the order of RECT's own members, because AddToolbar fills the
    // RECT by position.
    Coord rect[4];
    int color;
    const char* tooltip;
    // A button hands the five ids to LoadBitmaps in this order. An item of kind 10 uses just the
    // first, and rows with an empty list leave them at zero.
    UINT bitmaps[5];
};

// The schematic toolbar, in the order it is made.
const ToolbarItem kToolbar[] = {
    {"popup", 4, 36, {A(0), A(0), A(0), A(0)}, 7, nullptr, {}},
    {"", 0, 9, {A(6), T(0), R(0), T(21)}, 7, nullptr, {}},
    {"Free Space", 0, 6, {A(0), T(21), A(7), B(0)}, 6, nullptr, {}},
    {"", 10, 8, {A(1), A(1), A(7), A(20)}, 2, nullptr, {834}},
    {"0", 10, 4096, {A(7), A(1), A(8), A(20)}, 2, nullptr, {705}},
    {"Context", 11, 85, {A(11), A(1), A(136), A(16)}, 7, nullptr, {}},
    {"selection", 5, 35, {A(146), A(4), A(326), A(16)}, 0, "Selected object name", {}},
    {"1", 10, 4097, {A(330), A(1), A(331), A(20)}, 2, nullptr, {705}},
    {"M", 2, 68, {A(335), T(1), A(352), T(18)}, 2, "Expand selected scripts", {976, 977, 973, 973, 976}},
    {"M", 2, 69, {A(356), T(1), A(373), T(18)}, 2, "Collapse selected scripts", {978, 974, 975, 975, 978}},
    {"FilterBox", 2, 55, {A(377), T(1), A(396), T(20)}, 3, "Open/close filter Box", {777, 779, 778, 778, 777}},
    {"l",
     2,
     32,
     {A(400), T(2), A(466), T(19)},
     0,
     "Link parameters function (Shortcut : <L> key) ",
     {865, 866, 867, 868, 865}},
    {"2", 10, 4098, {A(470), A(1), A(471), A(20)}, 2, nullptr, {705}},
    {"M", 2, 64, {A(475), T(2), A(541), T(19)}, 2, "Show all scripts", {1136, 1139, 1138, 1137, 1136}},
    {"M", 2, 65, {A(545), T(2), A(611), T(19)}, 2, "hide all scripts", {1124, 1125, 1126, 1127, 1124}},
    {"M", 2, 66, {A(615), T(2), A(681), T(19)}, 2, "Hide selected scripts", {1128, 1129, 1130, 1131, 1128}},
    {"M", 2, 67, {A(685), T(2), A(751), T(19)}, 2, "Hide unselected scripts", {1132, 1133, 1134, 1135, 1132}},
    {"3", 10, 4099, {A(755), A(1), A(756), A(20)}, 2, nullptr, {705}},
    {"G", 2, 50, {A(760), T(1), A(777), T(20)}, 3, "Show / hide grid", {965, 963, 964, 962, 965}},
    {"P", 2, 60, {A(781), T(1), A(798), T(20)}, 3, "Show / hide scripts left part", {989, 990, 991, 985, 989}},
    {"P", 2, 61, {A(802), T(1), A(819), T(20)}, 3, "Show / hide control points", {992, 986, 987, 988, 992}},
    {"Draw link delay",
     2,
     52,
     {A(823), T(1), A(840), T(20)},
     0,
     "Show / hide Links delays",
     {1002, 1003, 1004, 1005, 1002}},
    {"P", 2, 59, {A(844), T(1), A(861), T(20)}, 3, "Show / hide priorities", {972, 970, 971, 969, 972}},
    {"4", 10, 4100, {A(865), A(1), A(866), A(20)}, 2, nullptr, {705}},
    {"p", 2, 25, {A(870), T(1), A(887), T(18)}, 0, "Reset zoom value and window origin", {877, 878, 879, 880, 877}},
    {"z", 2, 18, {A(891), T(1), A(908), T(18)}, 0, "Zoom action", {893, 894, 895, 845, 893}},
    {"5", 10, 4101, {A(912), A(1), A(913), A(20)}, 2, nullptr, {705}},
    {"RD", 2, 62, {A(917), T(1), A(934), T(20)}, 3, "Debugging Tools", {1080, 1078, 1079, 1077, 1080}},
    {"Trace Off", 2, 53, {A(938), T(2), A(1004), T(19)}, 0, "Trace mode", {885, 886, 887, 888, 885}},
};

// The isolate button, after the toolbar's own items: while it is checked the
// selected behavior is shown alone in its graph.
const ToolbarItem kIsolateButton = {"ALONE",
                                    2,
                                    54,
                                    {A(1008), T(2), A(1074), T(19)},
                                    0,
                                    "Show the selected behavior alone",
                                    {1237, 1238, 1239, 1240, 1237}};

// The view's context menu is a popup-menu item of its toolbar: the folder
// says how such an item makes its menu.
CUIKWrapper* MakePopupMenu(const CUIKString&, const RECT&, COLORREF, CUIKWindow* parent, UINT) {
    // Of what the maker signature passes, the menu needs just its parent window; name, rectangle,
    // color and id are ignored here.
    return new CUIKPopupMenu(parent);
}
// The constructor of the one static instance registers the maker during static initialization, so
// it is in place before a view built at run time adds its toolbar.
struct PopupMenuMaker {
    PopupMenuMaker() { CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_POPUPMENU, &MakePopupMenu); }
} thePopupMenuMaker;

// Turns one table coordinate into a client coordinate. With a client area of 0, 0, 800, 600, T(21)
// gives 21, R(0) gives 800, B(0) gives 600 and A(7) gives 7. An absolute value is not shifted by
// the client's left or top.
int Resolve(const Coord& c, const RECT& client) {
    switch (c.edge) {
    case kTop:
        return client.top + c.offset;
    case kBottom:
        return client.bottom + c.offset;
    case kRight:
        return client.right + c.offset;
    default:
        return c.offset;
    }
}

// Accepts null. The class test must stay ahead of the cast: GetType may be called only once the
// object is known to be a behavior, and the short circuit ensures that.
bool IsScriptBehavior(QzObject* o) {
    return o && QzIsChildClassOf(o->GetClassID(), QZCID_BEHAVIOR) &&
           static_cast<QzBehavior*>(o)->GetType() == QZBEHAVIOR_TYPE_SCRIPT;
}

// Whether the node is among the manager's element lists already.
bool IsListed(VManager* m, VNode* node) {
    // The manager keeps its elements in one list per graph, so the list to search is the one for
    // the graph the node's own object reports. A node without an object, or a graph without a
    // list, counts as not listed.
    CUIKList* l = node && node->GetObject() ? m->GetElementList(node->GetObject()->GetGraph()) : nullptr;
    return l && l->Contains(node);
}

// Walks the tree depth first and adds a parent before its children. Nodes already listed are
// passed over, so a second call on the same tree adds nothing twice; EditBehaviorNode relies on
// this when the same behavior is edited again.
void AddTreeOnce(VManager* m, VNode* node) {
    if (!node) return;
    // A link node is not added itself, yet its children are still visited, because the recursion
    // below does not depend on this test.
    if (!IsVNodeKindOf(node, VT_LINK) && !IsListed(m, node)) m->AddObject(node);
    for (int i = 0; i < node->GetChildCount(); ++i) AddTreeOnce(m, node->GetChild(i));
}

}  // namespace

// The editor must not be null: its history is fetched in the initializer list, before any code of
// the body could test the pointer.
CUIKSchematicView::CUIKSchematicView(CUIKSchematicEditor* editor, CUIKWindow* window)
    : CUIKView(editor, window, 0), editor_(editor), history_(editor->History()) {
    SetClassID(kSchematicViewClassId);
    SetName(kSchematicViewType);
    // The view holds this reference to the drawer from construction until the destructor releases
    // it; CloseView leaves it alone.
    windowSet_.drawer = new CUIKDrawer(4);
}

// The debugging tools window is deleted here because CloseView deliberately spares it. CloseView
// still needs the window list and the action and move members, so it runs while they are intact,
// and the move records are freed after it has cleared the moving nodes.
CUIKSchematicView::~CUIKSchematicView() {
    delete panels_.debuggingTools;
    panels_.debuggingTools = nullptr;
    if (windowSet_.drawer) windowSet_.drawer->Release();
    windowSet_.drawer = nullptr;
    CloseView();
    moveSet_.FreeMoveRecords(1);
}

int CUIKSchematicView::Release() { return CUIKObject::Release(); }

// Coordinates are resolved once, against the client area at creation. When the frame is resized,
// LayoutWindow sets the background and free space rectangles anew, and the other items stay where
// they were placed here.
void CUIKSchematicView::AddToolbar(const RECT& client) {
    CUIKWindow* window = GetWindow();
    auto add = [&](const ToolbarItem& it) {
        RECT r{Resolve(it.rect[0], client), Resolve(it.rect[1], client), Resolve(it.rect[2], client),
               Resolve(it.rect[3], client)};
        CUIKObject* made = window->AddGraphicItem(it.name, it.kind, r, GetUIColor(it.color), it.id, it.tooltip);
        if (!made) return;
        // The making call returns a plain CUIKObject, so the item is looked up again to get the
        // CUIKGraphicItem type that the color, border and bitmap calls below need.
        CUIKGraphicItem* item = window->GetGraphicItem(it.id, it.name);
        // Buttons are finished within this branch and return, so the switch further down concerns
        // items of other kinds.
        if (auto* button = dynamic_cast<CUIKButton*>(made)) {
            button->SetButtonStyle(4);
            button->LoadBitmaps(it.bitmaps[0], it.bitmaps[1], it.bitmaps[2], it.bitmaps[3], it.bitmaps[4]);
            return;
        }
        if (!item) return;
        switch (it.id) {
        case kTbBackground:
            item->SetBackColor(GetUIColor(3));
            item->SetDrawBorder(1);
            break;
        case kTbFreeSpace:
            item->SetDrawBorder(0);
            break;
        case kTbContext:
            item->SetColors(GetUIColor(7), GetUIColor(0), GetUIColor(7), GetUIColor(7), GetUIColor(0));
            item->SetFontProperties(1);
            break;
        case kTbSelection:
            item->SetColors(GetUIColor(7), GetUIColor(0), GetUIColor(7), GetUIColor(3), GetUIColor(7));
            break;
        default:
            // A kind 10 item without a case of its own shows its first bitmap; the remaining kinds
            // keep what AddGraphicItem gave them.
            if (it.kind == 10) item->SetBitmap(static_cast<int>(it.bitmaps[0]));
            break;
        }
    };
    // The table order is the order of creation, and the isolate button comes last because it is
    // kept outside the table.
    for (const ToolbarItem& it : kToolbar) add(it);
    add(kIsolateButton);
}

// Builds the view inside its frame window: toolbar first, then the vector window with its graph
// manager, then the optional panels. CloseView undoes this apart from the debugging tools, so the
// pair can run again for another frame. The result is 0 even when there is no frame and nothing
// was made.
int CUIKSchematicView::InitializeView() {
    CUIKWindow* window = GetWindow();
    if (!window) return 0;
    RECT client{0, 0, 0, 0};
    window->GetClientRect(&client);
    AddToolbar(client);
    actions_.SetFrame(window);

    window_ = new CUIKVectorWindow;
    // The manager is attached before the window is created. The editor makes it and keeps a
    // reference of its own, which CloseView takes back through RemoveManager.
    window_->SetManager(editor_ ? editor_->CreateManager() : nullptr);
    // The left margin of 7 leaves room for the Free Space strip, which spans 0 to 7 in the toolbar
    // table; the top margin leaves room for the toolbar.
    RECT r{client.left + 7, client.top + toolbarHeight_, client.right, client.bottom};
    window_->Create("vectorwindow", r, window, kVectorWindowId, true);
    // Mode 1 is how PurgeDeletedScripts and ResetView find this window through FindWindowByMode,
    // and RefreshGraphs works only while the current window's mode is not zero.
    window_->SetMode(1);
    window_->SetOwnerView(this);
    window_->Show();
    // Layout, closing and reset walk this list, whereas window_ merely names the current entry. A
    // window missing from the list would not be resized, cleared or released by them.
    windowSet_.windows.AddTail(window_);

    // The box is optional twice over: no maker may be registered, and a maker may return null.
    // Code that uses the panel therefore tests the pointer.
    if (SchematicFilterBoxMaker make = GetSchematicFilterBoxMaker()) {
        panels_.filterBox = make();
        if (panels_.filterBox) panels_.filterBox->Create(this);
    }
    // The debugging tools window lives as long as the view: a view given
    // another window keeps the one it has.
    if (!panels_.debuggingTools)
        if (DebuggingToolsWindowMaker make = GetDebuggingToolsWindowMaker()) {
            panels_.debuggingTools = make();
            if (panels_.debuggingTools) panels_.debuggingTools->Create(this);
        }
    return 0;
}

int CUIKSchematicView::LayoutWindow() {
    CUIKWindow* window = GetWindow();
    if (!window) return 0;
    RECT c{0, 0, 0, 0};
    window->GetClientRect(&c);
    window->SetGraphicItemRect(kTbBackground, c.left + 6, c.top, c.right, c.top + toolbarHeight_);
    window->SetGraphicItemRect(kTbFreeSpace, 0, c.top + 21, 7, c.bottom);
    // The list keeps its own current position, so nothing called inside this loop may rewind or
    // advance the same list.
    for (windowSet_.windows.Rewind(); !windowSet_.windows.IsAtEnd(); windowSet_.windows.Next()) {
        auto* v = static_cast<CUIKVectorWindow*>(windowSet_.windows.GetCurrent());
        // Windows that are not current are resized as well, since ActivateWindowByMode shows one
        // without laying it out again.
        v->MoveWindow(c.left + 7, c.top + toolbarHeight_, (c.right - c.left) - 6, (c.bottom - c.top) - toolbarHeight_,
                      v == window_);
    }
    return 0;
}

// Leaves the view empty but reusable. Closing twice does no harm: the second time the window list
// is empty and the filter box pointer is null, which is why the destructor can call this after an
// earlier close.
int CUIKSchematicView::CloseView() {
    // The drawn graphs go with their windows' managers below: nothing the
    // view keeps may still name their nodes when it is given another frame.
    ForgetHoveredNodes();
    moveSet_.ClearMovingNodes();
    column_.Scripts().RemoveAll();
    for (windowSet_.windows.Rewind(); !windowSet_.windows.IsAtEnd(); windowSet_.windows.Next()) {
        auto* v = static_cast<CUIKVectorWindow*>(windowSet_.windows.GetCurrent());
        // The editor's reference to the window's graph manager leaves with
        // it; the window gives back its own.
        VManager* manager = v->GetManager();
        // The manager was read from the window beforehand and is dealt with before the window is
        // released, because the window may be gone after that. Without an editor there is no
        // editor's reference to give back.
        if (editor_ && editor_->RemoveManager(manager) == 0) manager->Release();
        v->Release();
    }
    windowSet_.windows.RemoveAll();
    window_ = nullptr;
    actions_.SetPrimaryAction(0, 0);
    delete panels_.filterBox;
    panels_.filterBox = nullptr;
    actions_.ClearCurrentAction();
    actions_.ClearSecondAction();
    // The frame window goes after this; its buttons are not checked again.
    actions_.SetFrame(nullptr);
    return 0;
}

// The frame is repainted at once, background included, because of RDW_UPDATENOW. The vector window
// comes second so that the frame's erase does not wipe its fresh drawing, and it is invalidated
// without erasing to avoid flicker.
int CUIKSchematicView::Redraw() {
    if (CUIKWindow* window = GetWindow())
        if (CWnd* wnd = window->GetWnd())
            if (wnd->GetSafeHwnd()) wnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    if (window_) {
        if (CWnd* wnd = window_->GetWindow())
            if (wnd->GetSafeHwnd()) wnd->Invalidate(FALSE);
        window_->Draw(nullptr, true, nullptr, false);
    }
    return 0;
}

// The toolbar carries the name of the selected object, so its items are redrawn along with
// whatever the base view does for a selection.
int CUIKSchematicView::RedrawSelection() {
    if (CUIKWindow* window = GetWindow()) window->DrawGraphicItems();
    return CUIKView::RedrawSelection();
}

// The node is not used: the whole vector window is drawn again, so the cost does not shrink for a
// small node.
void CUIKSchematicView::RedrawNode(VNode*) {
    if (window_) window_->Draw(nullptr, true, nullptr, false);
}

// The guard is a local object and stays in force until the return, which covers the whole drag
// detection. With no window the answer is 0, meaning no drag.
int CUIKSchematicView::DetectDrag() {
    TimePauseGuard pause;
    if (!window_ || !window_->GetWindow()) return 0;
    return SchematicDetectDrag(window_->GetWindow()->GetSafeHwnd(), EventPointOnScreen());
}

POINT CUIKSchematicView::EventPointOnScreen() {
    // Where the event being handled happened, not where the pointer is now:
    // a program busy when the press came reads it after the pointer moved
    // on, and the moves between are merged into one where the pointer
    // stopped. A drag detected from there would never start.
    POINT p = mouseEvent_.current;
    // The event position is in client coordinates and is converted in place. Without a window it
    // comes back unconverted, so callers should check for the window first, as DetectDrag does.
    if (window_ && window_->GetWindow()) ::ClientToScreen(window_->GetWindow()->GetSafeHwnd(), &p);
    return p;
}

void CUIKSchematicView::CaptureMouse() {
    if (window_ && window_->GetWindow()) window_->GetWindow()->SetCapture();
}

VManager* CUIKSchematicView::GetManager() const { return window_ ? window_->GetManager() : nullptr; }

// Hands back the previous setting so that a caller can change it for a while and restore it
// afterwards.
int CUIKSchematicView::SetRedrawOnBreakpoint(int redraw) {
    int old = redrawOnBreakpoint_;
    redrawOnBreakpoint_ = redraw;
    return old;
}

// Gives 0 only when there is a current action and its code is kScLink; having no action, or a
// different one, counts as idle and gives 1.
int CUIKSchematicView::IsLinkActionIdle() {
    return actions_.HasCurrentAction() && actions_.GetCurrentActionCode() == kScLink ? 0 : 1;
}

// The link action follows the pointer on the event itself rather than at
// the next idle pass, which a busy program may hold back.
void CUIKSchematicView::StepLinkAction() {
    if (actions_.GetCurrentActionCode() != kScLink) return;
    if (CUIKActionManager* manager = GetHost()->GetActionManager())
        manager->ExecuteAction(GetSchematicActionName(kScLink));
}

// Does nothing unless a link is being drawn, so ResetView can call it unconditionally. Otherwise
// it drops the action and clears its status text.
void CUIKSchematicView::CancelLinkAction() {
    if (IsLinkActionIdle()) return;
    actions_.SetPrimaryAction(0, 0);
    SetStatusActionText(nullptr);
}

void CUIKSchematicView::FocusNode(VNode* node, int select) {
    if (window_) window_->ShowNode(node, select != 0);
}

// While suspendRefresh_ is set the call is dropped, not queued, so whoever clears the flag has to
// ask for a refresh if one is still wanted.
int CUIKSchematicView::Refresh() {
    if (suspendRefresh_) return 0;
    column_.UpdateScrollRanges();
    Repaint();
    return 0;
}

// The behavior passed in is not used; the manager checks its loaded behaviors as a whole. Scripts
// are then sorted, restacked in the new order, and only after that are the scroll ranges updated,
// since the stacking moves the scripts.
int CUIKSchematicView::RefreshGraphs(QzBehavior*) {
    VManager* m = window_ && window_->GetMode() ? window_->GetManager() : nullptr;
    if (!m) return 0;
    m->CheckLoadedBehaviors();
    column_.MarkUnsorted();
    column_.SortScripts(0);
    column_.RestackScripts();
    column_.UpdateScrollRanges();
    if (panels_.IsFilterBoxOpen()) panels_.filterBox->Refresh();
    return 0;
}

int CUIKSchematicView::UpdateShortcuts(void* parameterElement) {
    // A parameter element that is or has shortcuts is going: its shortcuts
    // forget it, or go with it.
    if (!IsSchematicClearing()) shortcuts_.RemoveShortcutsOf(window_, static_cast<VNode*>(parameterElement));
    Repaint();
    return 0;
}

// ---------------------------------------------------------------- windows, engine objects, emptying, play state

int CUIKSchematicView::SetActiveWindowMode(int mode) {
    const int changed = windowSet_.activeWindowMode != mode;
    windowSet_.activeWindowMode = mode;
    return changed ? 1 : 0;
}

int CUIKSchematicView::UpdateObjectScripts(QzObject* object) {
    column_.ShowScriptOf(window_, object);
    return 0;
}

// Objects other than script behaviors are ignored. A new script joins the column first, so that
// the layout that follows takes it into account.
int CUIKSchematicView::OnObjectCreated(QzObject* object) {
    if (!IsScriptBehavior(object)) return 0;
    column_.AddScript(static_cast<QzBehavior*>(object), 0);
    column_.UpdateScriptLayout(window_);
    return 0;
}

int CUIKSchematicView::OnObjectChanged(QzObject* object) { return OnObjectRenamed(object); }

// Works in two steps: the object's own node takes the new name, then the captions of scripts owned
// by the object are rebuilt. Renaming an object with two scripts updates both captions but redraws
// once, at the end.
int CUIKSchematicView::OnObjectRenamed(QzObject* object) {
    if (!object) return 0;
    bool redraw = false;
    VNode* node = GetNodeFromQzObject(object);
    if (node && node->GetObject()) {
        // The filter box is told before SetName below, while the node still carries its old name.
        if (panels_.filterBox && panels_.filterBox->IsOpen()) panels_.filterBox->RenameElement(node);
        node->GetObject()->SetName(object->GetName());
        // A new name on one of these three types calls for a redraw; on another type the name is
        // stored and shows at the next drawing.
        const int t = node->GetObject()->GetType();
        if (t == VT_BEHAVIOR || t == VT_SCRIPT || t == VT_PARAMLOCAL) redraw = true;
    }
    if (QzIsChildClassOf(object->GetClassID(), QZCID_BEOBJECT)) {
        for (int i = 0; i < column_.Scripts().GetCount(); ++i) {
            auto* n = static_cast<VNode*>(column_.Scripts().GetAt(i));
            QzBehavior* b = BehaviorOfScript(n);
            if (b && b->GetOwner() == object) ScriptOf(n)->UpdateCaption();
        }
        redraw = true;
    }
    if (redraw) Redraw();
    return 0;
}

// Cleanup waits for OnObjectDeleted, which works from the id alone and does not need the object to
// exist any more.
int CUIKSchematicView::OnObjectDeleting(QZ_ID) { return 0; }

int CUIKSchematicView::OnObjectDeleted(QZ_ID id) {
    // The id leaves the node map before the purge, so a lookup made during the purge cannot find a
    // node through the deleted object.
    RemoveQzIDFromNodeMap(id);
    PurgeDeletedScripts();
    return 0;
}

// Scripts whose behaviors went, then shortcuts whose parameters went, in
// one redraw.
void CUIKSchematicView::PurgeDeletedScripts() {
    CUIKVectorWindow* window = windowSet_.FindWindowByMode(1);
    if (!window || !window->GetManager()) return;
    bool removed = column_.PurgeDeletedScripts(window_);
    // Kept apart from the script purge rather than joined to it with a logical or, which would
    // skip the shortcuts whenever a script had been removed.
    if (shortcuts_.PurgeShortcuts(window_)) removed = true;
    if (removed) Redraw();
}

int CUIKSchematicView::Clear() {
    ResetView();
    return 0;
}

// Empties the view for a new composition while keeping its windows. The clearing flag goes up
// first and comes down after the deletions, and UpdateShortcuts reads it meanwhile; an early
// return added in between would leave it set. References to nodes, such as hovered nodes, the node
// map and the selection, are dropped before the graphs are deleted.
void CUIKSchematicView::ResetView() {
    SetSchematicClearing(1);
    isolation_.isolatedBehavior = 0;
    toolbar_.SetButtonCheck(kTbIsolate, 0);
    ForgetHoveredNodes();
    ClearQzNodeMap();
    CancelLinkAction();
    // Reset, not only deselected: the caption would still name an element of
    // the graphs about to go.
    selection_.ResetSelection(window_);
    actions_.SetPrimaryAction(0, 0);
    selection_.Ids().Clear(1);
    // Scripts are deleted through the manager of the mode 1 window, which need not be the current
    // window. If there is none, the column list is still emptied but no tree is deleted here.
    VManager* scriptManager = windowSet_.FindWindowByMode(1) ? windowSet_.FindWindowByMode(1)->GetManager() : nullptr;
    for (int i = 0; i < column_.Scripts().GetCount(); ++i) {
        auto* node = static_cast<VNode*>(column_.Scripts().GetAt(i));
        if (node && scriptManager) node->DeleteTree(scriptManager, false, true);
    }
    column_.Scripts().RemoveAll();
    shortcuts_.Ids().Clear(0);
    moveSet_.ClearMovingNodes();
    m_behaviorsDroppedWhilePlaying.RemoveAll();
    for (int i = 0; i < windowSet_.windows.GetCount(); ++i) {
        auto* v = static_cast<CUIKVectorWindow*>(windowSet_.windows.GetAt(i));
        VManager* m = v ? v->GetManager() : nullptr;
        // A window without a manager or without a live window handle is passed over, since the
        // steps below scroll and draw it.
        if (!m || !v->GetWindow() || !v->GetWindow()->GetSafeHwnd()) continue;
        m->ClearAll(1, 0);
        m->GetVisibleRect(v, 0);
        // The origin goes back to zero before the scroll bars are synchronized and the window is
        // drawn, so that both reflect the emptied graph.
        m->SetOrigin(VPointF(0.0f, 0.0f), v);
        v->SyncScrollBars();
        v->Draw(nullptr, true, nullptr, false);
        v->SetPickedNode(nullptr);
    }
    shortcuts_.Ids().Clear(0);
    selection_.ForgetScripts();
    // What a copy left for the pastes names nodes and links the reset has
    // just deleted.
    SchematicClipboard::ClearCopiedLinks();
    SchematicClipboard::ClearCopiedParameters();
    SetSchematicClearing(0);
    column_.UpdateScrollRanges();
    SchematicClipboard::OnClipboardCleared();
    tracedNodeIds_.Clear(1);
    tracedNodeIds_.SetCapacity(500);
    // Assigning a freshly made state resets its fields together, so a field added to the type
    // later needs no line of its own here.
    actionState_ = SchematicActionState();
    linkTool_.ForgetLink();
}

int CUIKSchematicView::OnPlay() {
    RefreshValueBoxes(1);
    return 0;
}

int CUIKSchematicView::OnPause() {
    RefreshValueBoxes(1);
    return 0;
}

int CUIKSchematicView::OnStep() {
    // In trace mode a step leaves the value boxes as they are; play and pause refresh them in
    // either mode.
    if (!GetHost()->IsTraceMode()) RefreshValueBoxes(1);
    return 0;
}

// Takes the playing look off the elements dropped during play, then empties the list so that the
// next reset does not recolor them.
int CUIKSchematicView::OnReset() {
    RefreshValueBoxes(0);
    for (int i = 0; i < m_behaviorsDroppedWhilePlaying.GetCount(); ++i) {
        // The list holds ids rather than node pointers, so an element deleted since then resolves
        // to null and is skipped.
        VNode* node = SchematicSelection::NodeOfId(m_behaviorsDroppedWhilePlaying.GetAt(i));
        if (!node || !node->GetObject()) continue;
        VObject* e = node->GetObject();
        if (IsVNodeKindOf(node, VT_SCRIPT)) {
            e->SetHighlight(false);
            e->SetSelected(false);
            e->SetBackColor(GetUIColor(1));
        } else if (IsVNodeKindOf(node, VT_BEHAVIOR)) {
            e->SetHighlight(false);
            e->SetSelected(false);
            // A script is recolored on its own object, but a behavior shows its colors on its main
            // box, a child that may be absent and is therefore tested.
            if (VNode* box = static_cast<VBehavior*>(e)->FindChildById(VLID_MAINBOX)) {
                box->GetObject()->SetColor(GetUIColor(3));
                box->GetObject()->SetBackColor(GetUIColor(1));
            }
        }
    }
    m_behaviorsDroppedWhilePlaying.RemoveAll();
    ClearTraceMarks();
    return 0;
}

// Null passes the class test and is answered by EditBehaviorNode, which also returns NothingDone
// for it. The pointer must be a QzObject, because the class check itself already goes through that
// type.
int CUIKSchematicView::EditBehavior(void* data) {
    auto* object = static_cast<QzObject*>(data);
    if (object && !QzIsChildClassOf(object->GetClassID(), QZCID_BEHAVIOR)) return UIKResult::NothingDone;
    return EditBehaviorNode(static_cast<QzBehavior*>(object));
}

// Brings the behavior's node into view. It returns 0 when shown, NothingDone for a null behavior,
// and -1 when there is no graph manager or the behavior has no node.
int CUIKSchematicView::EditBehaviorNode(QzBehavior* behavior) {
    if (!behavior) return UIKResult::NothingDone;
    VManager* m = window_ ? window_->GetManager() : nullptr;
    if (!m) return -1;
    VNode* node = GetNodeFromQzObject(behavior);
    if (!node) {
        PrintStatus("CUIKSchematicView::EditBehavior, cannot edit a that behavior", 1);
        return -1;
    }
    AddTreeOnce(m, node);
    // The node's own position becomes the window's origin, so the view jumps to the node wherever
    // it was scrolled before.
    m->SetOrigin(node->GetPosition(), window_);
    window_->Draw(nullptr, true, nullptr, false);
    return 0;
}

// The press of a gesture: the copies wait for the gesture's next step.
void CUIKSchematicView::PrepareUndo(VNode* picked) { history_.PrepareGesture(HistoryParts(), picked); }

// Settles what PrepareUndo set aside. The two early exits differ: a link without a source box yet
// leaves the copies pending for a later call, whereas a selection band discards them.
void CUIKSchematicView::KeepPreparedUndo(bool press) {
    const int action = actions_.GetCurrentActionCode();
    // The press that takes a link's source changes no graph: the copies
    // wait for the link's next event, which knows the box it starts from.
    if (press && action == kScLink && !linkTool_.GetLinkInProgress()) return;
    // A band only selects: a copy of its script would cost as much as the
    // script and serve no step.
    if (action == kScSelect) {
        history_.ForgetNamed();
        return;
    }
    // An action other than move, link or resize is kept as Other, so a new action code needs a
    // branch here only if the history must tell it apart.
    const SchematicGesture gesture = action == kScMove             ? SchematicGesture::Move
                                     : action == kScLink           ? SchematicGesture::Link
                                     : action == kScResizeBehavior ? SchematicGesture::Resize
                                                                   : SchematicGesture::Other;
    history_.KeepGesture(HistoryParts(), gesture, linkTool_.GetLinkInProgress());
}

SchematicHistoryParts CUIKSchematicView::HistoryParts() {
    // The values are given by position and must follow the member order of SchematicHistoryParts.
    // The parts are gathered anew on each call because the current window and the debugging tools
    // pointer can change between calls.
    return SchematicHistoryParts{selection_,
                                 column_,
                                 persistence_,
                                 removal_,
                                 creation_,
                                 m_behaviorsDroppedWhilePlaying,
                                 panels_.debuggingTools,
                                 editor_,
                                 &clipboard_,
                                 window_};
}

void CUIKSchematicView::RunActions() { RunSchematicActions(); }

SchematicWindowHistory& CUIKSchematicView::GetHistory() { return history_; }

void ClearSchematicClipboard() { SchematicClipboard::OnClipboardCleared(); }

// The search comes before the hiding, so an unknown mode leaves the present window visible. The
// mode recorded by SetActiveWindowMode is not touched here.
void CUIKSchematicView::ActivateWindowByMode(int mode) {
    CUIKVectorWindow* found = windowSet_.FindWindowByMode(mode);
    if (!found) return;
    if (window_) window_->Hide();
    window_ = found;
    found->Show();
    if (VManager* m = found->GetManager()) m->GetVisibleRect(found, 0);
    found->Draw(nullptr, true, nullptr, false);
}
