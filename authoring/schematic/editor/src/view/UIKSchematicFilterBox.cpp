// The schematic filter box.
#include "schematic/editor/view/UIKSchematicFilterBox.h"

#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzObject.h"
#include "host/GlobalHelpers.h"
#include "host/Notifications.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VBehaviorContainer.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamAble.h"
#include "schematic/model/VTypes.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKSimpleControls.h"

namespace {

// The title bar is drawn inside the client area, so CreateFor adds this height to most of its item
// positions to keep them clear of it.
constexpr int kTitleHeight = 18;
// These ids tie a control made in CreateFor to the messages that come back: HandleNotify tests
// idFrom against the list and tree ids, and HandleCommand and GetControl use the others.
constexpr UINT kListId = 0x105;
constexpr UINT kTreeId = 0x106;
constexpr UINT kCountLineId = 0x141;
constexpr UINT kTextFilterId = 0x161;
constexpr UINT kParentNameId = 0x163;
constexpr UINT kParentClearId = 0x164;
constexpr UINT kToggleTextId = 0x165;

// One kind of the mask: its bit, the node's own kind test or the owner's
// parts, the removal test, the list image.
enum class Part { Self, InputPins, OutputPins, LocalBoxes, ShortcutBoxes, BehaviorInputs, BehaviorOutputs };
// One row of kKinds. The bit is a single bit of kindMask_, part tells AddCandidates where the
// nodes of the kind come from, and image is the picture AddItem gives each row.
struct Kind {
    std::uint32_t bit;
    Part part;
    int image;
    UINT checkButton;  // 0: no check button
};
// Both directions of RefreshList read this table: AddCandidates looks up a row by its bit, and the
// removal loop walks the rows in turn. The order here does not set the order of adding; kAddOrder
// does that. Each bit in kAddOrder needs a row here, because AddCandidates uses the row found
// without a null test.
const Kind kKinds[] = {
    {kFilterScripts, Part::Self, 40, 0x110},
    {kFilterBehaviors, Part::Self, 9, 0x111},
    {kFilterBuildingBlocks, Part::Self, 9, 0x112},
    {kFilterComments, Part::Self, 43, 0x113},
    {kFilterShortcuts, Part::ShortcutBoxes, 49, 0x121},
    {kFilterInputParameters, Part::InputPins, 0, 0},
    {kFilterOutputParameters, Part::OutputPins, 0, 0},
    {kFilterLocalParameters, Part::LocalBoxes, 0, 0},
    {kFilterBehaviorInputs, Part::BehaviorInputs, 0, 0},
    {kFilterBehaviorOutputs, Part::BehaviorOutputs, 0, 0},
};
// The order in which the parts of a considered node are tried.
const std::uint32_t kAddOrder[] = {kFilterScripts,         kFilterBehaviors,       kFilterBuildingBlocks,
                                   kFilterComments,        kFilterInputParameters, kFilterOutputParameters,
                                   kFilterLocalParameters, kFilterShortcuts,       kFilterBehaviorInputs,
                                   kFilterBehaviorOutputs};

// Turns a single mask bit into its index in the changes array: 0x10 is shifted four times before
// it reaches 1, so it gives 4. The highest index that fits the twelve entries is 11, for bit
// 0x800.
int BitIndex(std::uint32_t bit) {
    int i = 0;
    while (bit > 1) {
        bit >>= 1;
        ++i;
    }
    return i;
}

// Gives null for a bit that has no row, which ToggleKind allows for.
const Kind* KindOf(std::uint32_t bit) {
    for (const Kind& k : kKinds)
        if (k.bit == bit) return &k;
    return nullptr;
}

// A building block is a behavior node whose engine behavior has flag 0x8000 set. A behavior node
// without an engine behavior is not one, and so counts as a plain behavior in MatchesKind.
bool IsBuildingBlock(VNode* node) {
    if (!IsVNodeKindOf(node, VT_BEHAVIOR)) return false;
    QzBehavior* b = static_cast<VBehavior*>(node->GetObject())->GetQzBehavior();
    return b && (b->GetFlags() & 0x8000) != 0;
}

// Whether a node is of the kind (the removal test, and the node's own test
// for the first four kinds).
bool MatchesKind(VNode* node, std::uint32_t bit) {
    // The kinds do not overlap. Behaviors exclude building blocks, and the local parameter nodes
    // are split between shortcuts and plain locals by IsShortcut. RefreshList depends on this:
    // switching off one kind must not take away rows that another kind still wants.
    switch (bit) {
    case kFilterScripts:
        return IsVNodeKindOf(node, VT_SCRIPT);
    case kFilterBehaviors:
        return IsVNodeKindOf(node, VT_BEHAVIOR) && !IsBuildingBlock(node);
    case kFilterBuildingBlocks:
        return IsBuildingBlock(node);
    case kFilterComments:
        return IsVNodeKindOf(node, VT_COMMENT);
    case kFilterShortcuts:
        return IsVNodeKindOf(node, VT_PARAMLOCAL) && static_cast<VParam*>(node->GetObject())->IsShortcut();
    case kFilterInputParameters:
        return IsVNodeKindOf(node, VT_PARAMIN);
    case kFilterOutputParameters:
        return IsVNodeKindOf(node, VT_PARAMOUT);
    case kFilterLocalParameters:
        return IsVNodeKindOf(node, VT_PARAMLOCAL) && !static_cast<VParam*>(node->GetObject())->IsShortcut();
    case kFilterBehaviorInputs:
        return IsVNodeKindOf(node, VT_BEHAVIORINPUT);
    case kFilterBehaviorOutputs:
        return IsVNodeKindOf(node, VT_BEHAVIOROUTPUT);
    default:
        return false;
    }
}

// Never gives null: a missing node, object or name becomes an empty string, so ContainsNoCase and
// the list and tree calls can use the result directly.
const char* NameOf(VNode* node) {
    const char* name = node && node->GetObject() ? node->GetObject()->GetName() : nullptr;
    return name ? name : "";
}

// Compares the part with the text at each start position, ignoring case. With text "Rotate" and
// part "TA", the starts "Rotate" and "otate" fail and "tate" matches. The empty part is answered
// first, since the loop would not run at all for an empty name and an unnamed node would be
// filtered out.
bool ContainsNoCase(const char* text, const std::string& part) {
    if (part.empty()) return true;
    const std::size_t n = part.size();
    for (const char* at = text; *at; ++at)
        if (strncasecmp(at, part.c_str(), n) == 0) return true;
    return false;
}

// selectedIds_ stores node ids in pointer-sized entries. The value points at nothing and must not
// be followed. Adding and removing both go through here, so that equal ids give equal entries.
void* Word(std::uint32_t id) { return UIKWord(static_cast<std::intptr_t>(id)); }

}  // namespace

CUIKSchematicFilterBox::~CUIKSchematicFilterBox() {
    // Only a list that CreateFor made itself is released here; one that came from AddGraphicItem
    // is not this class's to release.
    if (ownsList_ && list_) list_->Release();
    list_ = nullptr;
    if (tree_) {
        // The window goes first, while the control object is still whole to receive the messages
        // of its own destruction.
        if (tree_->GetSafeHwnd()) tree_->DestroyWindow();
        delete tree_;
        tree_ = nullptr;
    }
}

// Looks the controls up by id, so it has to run after CreateFor has added them. An id without a
// control, or with one that is not a CUIKButton, is skipped.
void CUIKSchematicFilterBox::LookOfButtons() {
    struct Look {
        UINT id;
        UINT bitmaps[5];
    };
    // The five bitmap ids of a row are handed to LoadBitmaps in the order written. The five kind
    // buttons share one set.
    static const Look kLooks[] = {
        {0x110, {609, 611, 610, 612, 609}},      {0x111, {609, 611, 610, 612, 609}},
        {0x112, {609, 611, 610, 612, 609}},      {0x113, {609, 611, 610, 612, 609}},
        {0x121, {609, 611, 610, 612, 609}},      {0x137, {995, 996, 999, 1000, 652}},
        {0x130, {1164, 1165, 1166, 1166, 1164}}, {0x131, {1176, 1177, 1178, 1178, 1176}},
        {0x132, {1173, 1174, 1175, 1175, 1173}}, {0x133, {1170, 1171, 1172, 1172, 1170}},
        {0x136, {1167, 1168, 1169, 1169, 1167}}, {0x101, {652, 654, 653, 653, 652}},
        {0x102, {658, 660, 659, 659, 658}},      {kParentClearId, {993, 994, 997, 998, 652}},
    };
    for (const Look& look : kLooks)
        if (auto* button = dynamic_cast<CUIKButton*>(GetControl(look.id))) {
            button->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
            const UINT* b = look.bitmaps;
            button->LoadBitmaps(b[0], b[1], b[2], b[3], b[4]);
        }
    // A kind's check button is set while the kind is not listed: none is at
    // first.
    for (const Kind& kind : kKinds)
        if (kind.checkButton)
            if (auto* button = dynamic_cast<CUIKButton*>(GetControl(kind.checkButton))) button->SetCheck(1);
}

// Rows, tree items and selectedIds_ hold ids rather than node pointers, so the node is looked up
// anew at each use. A null result means the id no longer leads to a node; SelectAll,
// InvertSelection and OnListItemChanged then delete the row.
VNode* CUIKSchematicFilterBox::NodeOf(DWORD id) const { return GetSchematicNode(static_cast<int>(id)); }

// Builds the window and its controls once, and must succeed before the box is opened. Returns 1 on
// success, and 0 without a view or when the base window cannot be made. The view is only pointed
// to: the destructor does not delete it, so it has to outlive its use here.
int CUIKSchematicFilterBox::CreateFor(SchematicFilterView* view) {
    if (!view) return 0;
    view_ = view;
    const int w = 500, h = 450;
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    // Centres the box on the screen: at 1920 by 1080 the left edge is (1920 - 500) / 2 = 710 and
    // the top (1080 - 450) / 2 = 315, which gives 710, 315, 1210, 765.
    RECT r{(sw - w) / 2, (sh - h) / 2, (sw - w) / 2 + w, (sh - h) / 2 + h};
    // The base Create answers 0 for success, the reverse of this method's own result.
    if (CUIKDialogWindow::Create("SCHEMATIC FILTER BOX", r, view->GetFilterParentWindow(), kTitleHeight, 0x000000,
                                 0xFFFFFF, 0xFFFFFF) != 0)
        return 0;
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    const int T = kTitleHeight, W = client.right, H = client.bottom;
    // Shortens the calls below; color is an index for GetUIColor, not a color value.
    auto item = [this](const char* name, int kind, RECT rect, int color, UINT id, const char* tip) {
        return AddGraphicItem(name, kind, rect, GetUIColor(color), id, tip);
    };
    item("Background", CUIK_GRAPHICITEM_FRAME, RECT{0, T, W, H}, 3, 0x103, nullptr);
    const RECT listRect{10, T + 20, 340, T + 350};
    list_ = dynamic_cast<CUIKListCtrl*>(item("ListView", CUIK_GRAPHICITEM_LISTCTRL, listRect, 7, kListId, nullptr));
    if (!list_) {
        // Without a list maker of the framework, the box makes its own.
        list_ = new CUIKListCtrl(listRect, GetUIColor(7), this, kListId);
        ownsList_ = true;
    }
    if (list_) {
        list_->SetColors(GetUIColor(2), GetUIColor(7), GetUIColor(2), GetUIColor(0), GetUIColor(3));
        list_->SetImageLists(GetMediumImageList(), GetSmallImageList());
        // In-place editing is what lets StartRename and the label notifications in HandleNotify
        // work on the list.
        list_->EnableEditLabels(TRUE);
    }
    tree_ = new CUIKWinTreeCtrl;
    // One pixel inside the list's rectangle on each side, because the tree takes the list's place.
    // It is created without WS_VISIBLE and so stays hidden until ToggleTreeView shows it.
    RECT treeRect{11, T + 21, 339, T + 349};
    if (!GetWnd() || !tree_->Create(WS_CHILD | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS |
                                        TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS,
                                    treeRect, GetWnd(), kTreeId)) {
        // Without a tree the box still works as a list: ToggleTreeView returns at once when tree_
        // is null, and the other methods test it.
        delete tree_;
        tree_ = nullptr;
    }
    item("Show in list", CUIK_GRAPHICITEM_TEXT, RECT{350, T + 20, W - 10, T + 35}, 7, 0x150, nullptr);
    // Each pair is a control name and the label shown beside it. checkIds runs in step with this
    // table, and it is the id, not the name, that decides which kind HandleCommand toggles.
    const char* checks[5][2] = {{"Check Scripts", "Scripts"},
                                {"Check Behaviors", "Behaviors"},
                                {"Check Building Blocks", "Building Blocks"},
                                {"Check Comments", "Comments"},
                                {"Check Input Parameters", "Shortcuts"}};
    const UINT checkIds[5] = {0x110, 0x111, 0x112, 0x113, 0x121};
    for (int i = 0; i < 5; ++i) {
        // Rows are 15 pixels apart. For i = 2 the button spans 18 + 47 + 30 = 95 to 105, and its
        // label 93 to 108, so the button sits in the middle of the text line.
        item(checks[i][0], CUIK_GRAPHICITEM_BUTTON, RECT{355, T + 47 + 15 * i, 365, T + 57 + 15 * i}, 2, checkIds[i],
             nullptr);
        item(checks[i][1], CUIK_GRAPHICITEM_TEXT, RECT{370, T + 45 + 15 * i, 480, T + 60 + 15 * i}, 4, 0x150, nullptr);
    }
    item("sv", CUIK_GRAPHICITEM_BUTTON, RECT{355, T + 150, 366, T + 161}, 2, 0x137, nullptr);
    item("Toggle to Tree View", CUIK_GRAPHICITEM_TEXT, RECT{370, T + 150, 480, T + 165}, 4, kToggleTextId, nullptr);
    item("Text Line", CUIK_GRAPHICITEM_FRAME, RECT{350, T + 295, W - 10, T + 310}, 3, 0x140, nullptr);
    item("", CUIK_GRAPHICITEM_TEXT, RECT{350, T + 295, W - 10, T + 310}, 7, kCountLineId, nullptr);
    item("All", CUIK_GRAPHICITEM_BUTTON, RECT{350, T + 320, 394, T + 337}, 2, 0x130, "Select All");
    item("None", CUIK_GRAPHICITEM_BUTTON, RECT{400, T + 320, 444, T + 337}, 2, 0x131, "Clear Selection");
    item("Invert", CUIK_GRAPHICITEM_BUTTON, RECT{450, T + 320, 494, T + 337}, 2, 0x132, "Invert Selection");
    item("Goto", CUIK_GRAPHICITEM_BUTTON, RECT{350, T + 340, 394, T + 357}, 2, 0x133, "Show in Schematic");
    item("Delete", CUIK_GRAPHICITEM_BUTTON, RECT{400, T + 340, 444, T + 357}, 2, 0x136, "Delete Selection");
    item("Cancel", CUIK_GRAPHICITEM_BUTTON, RECT{W - 170, H - 30, W - 107, H - 7}, 2, 0x101, nullptr);
    item("Select", CUIK_GRAPHICITEM_BUTTON, RECT{W - 90, H - 30, W - 27, H - 7}, 2, 0x102, nullptr);
    // These positions leave out T: the list ends at 18 + 350 = 368, and this group starts just
    // below it at 370.
    item("Text filter", CUIK_GRAPHICITEM_TEXT, RECT{15, 370, 210, 380}, 7, 0x160, nullptr);
    item("", CUIK_GRAPHICITEM_EDIT, RECT{15, 385, 210, 400}, 7, kTextFilterId, "text filter");
    item("Keep only children of", CUIK_GRAPHICITEM_TEXT, RECT{15, 405, 210, 415}, 7, 0x162, nullptr);
    item("", CUIK_GRAPHICITEM_TEXT, RECT{15, 420, 210, 435}, 7, kParentNameId, nullptr);
    item("", CUIK_GRAPHICITEM_BUTTON, RECT{215, 422, 226, 433}, 2, kParentClearId, nullptr);
    LookOfButtons();
    // No kind is wanted at first, which agrees with the check buttons LookOfButtons has just set.
    // The two must change together, as they do in ToggleKind.
    kindMask_ = 0;
    open_ = 0;
    if (CUIKNotificationCenter* center = GetHost()->GetNotificationCenter())
        center->AddObserver(this, UINotify::CurrentSceneChanged);
    return 1;
}

// ---------------------------------------------------------------- open and close

void CUIKSchematicFilterBox::Open() {
    // With the list emptied and the applied mask at 0, RefreshList sees each kind still set in
    // kindMask_ as newly switched on. The kinds chosen the last time the box was open are
    // therefore filled in again.
    appliedMask_ = 0;
    if (list_) list_->Clear();
    if (tree_ && tree_->GetSafeHwnd()) tree_->DeleteAllItems();
    savedSelection_.RemoveAll();
    // Taken before the user can change anything in the box, so that Cancel can put this selection
    // back.
    if (view_) view_->GetSelectionIDs(&savedSelection_);
    // HandleMessage and ReceiveNotification do their own work only while this is set.
    open_ = 1;
    RefreshList(0);
    RefreshTree(0);
    Show();
    if (view_) view_->SetFilterBoxButton(1);
}

// Leaves the schematic's selection as it stands but forgets the saved one, so whoever wants that
// restored must do it before calling this.
int CUIKSchematicFilterBox::Close() {
    savedSelection_.RemoveAll();
    open_ = 0;
    Hide();
    if (view_) {
        view_->SetFilterBoxButton(0);
        view_->FocusGraphWindow();
    }
    return 0;
}

// Empties rows and selection records but keeps kindMask_, the text filter and the parent. Since
// appliedMask_ is 0 again, the next RefreshList(0) refills the list under the same filters.
void CUIKSchematicFilterBox::Clear() {
    if (tree_ && tree_->GetSafeHwnd()) tree_->DeleteAllItems();
    if (list_) list_->Clear();
    selectedIds_.RemoveAll();
    savedSelection_.RemoveAll();
    appliedMask_ = 0;
}

// ---------------------------------------------------------------- the list

void CUIKSchematicFilterBox::SetListRedraw(bool on) {
    // Painting is held back while many rows change, so the list is not redrawn for each one. Each
    // call with false needs a later one with true, or the list stays frozen on screen. Without a
    // list window the call does nothing.
    if (list_ && list_->GetWindow() && list_->GetWindow()->GetSafeHwnd()) {
        list_->GetWindow()->SendMessage(WM_SETREDRAW, on ? TRUE : FALSE, 0);
        // Painted when the messages are next taken: a name typed key by key
        // refills the list at each key and paints it once.
        if (on) list_->GetWindow()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    }
}

// Adds one row if the name passes the text filter. The caller must have checked list_ and set
// syncing_, because selecting the row sends a change notice that would otherwise go through
// OnListItemChanged.
void CUIKSchematicFilterBox::AddItem(VNode* node, int image) {
    const char* name = NameOf(node);
    if (!ContainsNoCase(name, textFilter_)) return;
    list_->InsertItem(0, name, image, static_cast<DWORD>(node->GetID()));
    // An element already selected in the schematic shows up selected here too.
    if (node->GetObject()->IsHighlighted()) {
        // The list keeps its items sorted: the new item is found by its data.
        list_->SetItemSelected(list_->FindItem(static_cast<DWORD>(node->GetID())), TRUE);
        // The id may be recorded already: RefreshList(1) rebuilds the rows without emptying
        // selectedIds_.
        selectedIds_.AddUnique(Word(static_cast<std::uint32_t>(node->GetID())));
    }
}

// Tries one node against each kind that has just been switched on. The first four kinds list the
// node itself; the others list pins, parameters or shortcuts fetched from it.
void CUIKSchematicFilterBox::AddCandidates(VNode* node, const int changes[12], int* added) {
    for (std::uint32_t bit : kAddOrder) {
        // Kinds that were already shown have their rows, so adding them again would list the same
        // node twice.
        if (changes[BitIndex(bit)] != 1) continue;
        const Kind* kind = KindOf(bit);
        // Null for a node that cannot have parameters. The loops below test it in their condition
        // and then simply do not run; behavior is used the same way.
        auto* owner = IsVNodeKindOf(node, VT_PARAMABLE) ? static_cast<VParamAble*>(node->GetObject()) : nullptr;
        auto* behavior = IsVNodeKindOf(node, VT_BEHAVIOR) ? static_cast<VBehavior*>(node->GetObject()) : nullptr;
        std::vector<VNode*> parts;
        switch (kind->part) {
        case Part::Self:
            if (MatchesKind(node, bit)) parts.push_back(node);
            break;
        case Part::InputPins:
            for (int i = 0; owner && i < owner->GetInputParameterCount(); ++i) parts.push_back(owner->GetInputPin(i));
            break;
        case Part::OutputPins:
            for (int i = 0; owner && i < owner->GetOutputParameterCount(); ++i) parts.push_back(owner->GetOutputPin(i));
            break;
        case Part::LocalBoxes:
            for (int i = 0; owner && i < owner->GetLocalParameterCount(); ++i)
                parts.push_back(owner->GetLocalParameterNode(i));
            break;
        case Part::ShortcutBoxes:
            for (int i = 0; owner && i < owner->GetShortcutCount(); ++i) parts.push_back(owner->GetShortcutNode(i));
            break;
        case Part::BehaviorInputs:
            for (int i = 0; behavior && i < behavior->GetInputCount(); ++i) parts.push_back(behavior->GetInputIOPin(i));
            break;
        case Part::BehaviorOutputs:
            for (int i = 0; behavior && i < behavior->GetOutputCount(); ++i)
                parts.push_back(behavior->GetOutputIOPin(i));
            break;
        }
        // A part that is not an object node is dropped here, since AddItem reads its object and id
        // without a test.
        for (VNode* part : parts)
            if (IsVNodeKindOf(part, VT_OBJECT)) {
                AddItem(part, kind->image);
                ++*added;
            }
    }
}

// Brings the rows from the kinds last applied to the kinds now wanted, touching only the
// difference. Callers pass clear when something other than the mask has changed, such as the text
// filter or the parent, because the masks alone would not show it.
void CUIKSchematicFilterBox::RefreshList(int clear) {
    if (!list_) return;
    // Looked up again on each call. If the parent's id no longer finds a node, parentId_ stays set
    // with a null node, and the walk below then accepts nothing.
    parentNode_ = parentId_ ? NodeOf(parentId_) : nullptr;
    if (clear) {
        list_->Clear();
        appliedMask_ = 0;
    }
    // Equal masks leave the rows as they are. After a clear this also ends the work at once when
    // no kind is wanted.
    if (kindMask_ == appliedMask_) return;
    // 1 means switched on, -1 switched off and 0 unchanged. With kindMask_ 0x5 and appliedMask_
    // 0x3, bit 0 is in both and gives 0, bit 1 gives -1 and bit 2 gives 1.
    int changes[12] = {};
    for (int i = 0; i < 12; ++i) {
        const std::uint32_t bit = 1u << i;
        if ((kindMask_ & bit) != (appliedMask_ & bit)) changes[i] = (kindMask_ & bit) ? 1 : -1;
    }
    if (view_) {
        SetListRedraw(false);
        // Selecting and deleting rows below makes the list send notices; the flag keeps
        // HandleNotify from treating them as the user's clicks.
        syncing_ = 1;
        CUIKList* scripts = view_->GetScriptList();
        int added = 0;
        for (int s = 0; scripts && s < scripts->GetCount(); ++s) {
            auto* script = static_cast<VNode*>(scripts->GetAt(s));
            // A hidden script is skipped with its whole subtree.
            if (!IsVNodeKindOf(script, VT_SCRIPT) || !script->IsVisible()) continue;
            // Depth first, each node before its children.
            std::vector<VNode*> stack{script};
            while (!stack.empty()) {
                VNode* node = stack.back();
                stack.pop_back();
                // Read front to back, each a step from the last (a read from
                // the back walked the children from the front first), then
                // stacked back to front.
                const std::size_t first = stack.size();
                for (int c = 0; c < node->GetChildCount(); ++c)
                    if (VNode* child = node->GetChild(c)) stack.push_back(child);
                // Children A, B, C are pushed in that order and turned to C, B, A, so that A is
                // popped next and its subtree is finished before B.
                std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
                // The children are on the stack by now, so a node turned away here or by the
                // parent test still has its descendants looked at. The parent test needs that: the
                // chosen parent usually lies below nodes that fail it.
                if (!IsVNodeKindOf(node, VT_OBJECT)) continue;
                if (parentId_ && (!parentNode_ || !(node == parentNode_ || node->IsDescendantOf(parentNode_))))
                    continue;
                AddCandidates(node, changes, &added);
            }
        }
        std::vector<std::uint32_t> removed;
        // Rows go only for a kind switched off.
        const bool dropping = std::find(std::begin(changes), std::end(changes), -1) != std::end(changes);
        // Runs from the last row to the first, because deleting a row moves the later ones down
        // and a forward loop would step over the next.
        for (int i = dropping ? list_->GetItemCount() - 1 : -1; i >= 0; --i) {
            const DWORD id = list_->GetItemData(i);
            VNode* node = NodeOf(id);
            // Without a node there is no kind to test, so the row is left alone here.
            if (!node) continue;
            for (const Kind& k : kKinds)
                if (changes[BitIndex(k.bit)] == -1 && MatchesKind(node, k.bit)) {
                    removed.push_back(id);
                    list_->DeleteItem(i);
                    break;
                }
        }
        // Rows that went away leave the box's own record of the selection. The view is not told at
        // this point.
        for (std::uint32_t id : removed) selectedIds_.Remove(Word(id));
        SetListRedraw(true);
        syncing_ = 0;
    }
    // The rows now stand for this mask, and the next call is measured against it.
    appliedMask_ = kindMask_;
}

// ---------------------------------------------------------------- the tree

void CUIKSchematicFilterBox::AddBehaviorToTree(QzBehavior* behavior, void* parent) {
    // Adds a behavior and then, by recursion, its sub-behaviors, so the tree follows the engine's
    // nesting. The item's data is the node id, which RemoveElement, ShowInSchematic and the tree
    // notices use to find the node again.
    if (!behavior || !tree_) return;
    VNode* node = GetNodeFromQzObject(behavior);
    HTREEITEM item = nullptr;
    if (IsVNodeKindOf(node, VT_BEHAVIORCONTAINER)) {
        item =
            tree_->InsertItem(behavior->GetName() ? behavior->GetName() : "", static_cast<HTREEITEM>(parent), TVI_LAST);
        tree_->SetItemData(item, static_cast<DWORD_PTR>(node->GetID()));
    }
    // When this behavior has no item of its own, its sub-behaviors are placed at the root.
    for (int i = 0; i < behavior->GetSubBehaviorCount(); ++i)
        AddBehaviorToTree(behavior->GetSubBehavior(i), item ? item : TVI_ROOT);
}

void CUIKSchematicFilterBox::RefreshTree(int) {
    // The argument is not used. Without a tree window or a view there is nothing to fill or to
    // read from.
    if (!tree_ || !tree_->GetSafeHwnd() || !view_) return;
    // Rebuilt whole each time, so that every behavior has one item however
    // often the scene changes.
    tree_->DeleteAllItems();
    CUIKList* scripts = view_->GetScriptList();
    for (int s = 0; scripts && s < scripts->GetCount(); ++s) {
        auto* script = static_cast<VNode*>(scripts->GetAt(s));
        // The same test as in RefreshList, so list and tree draw on the same scripts.
        if (!IsVNodeKindOf(script, VT_SCRIPT) || !script->IsVisible()) continue;
        AddBehaviorToTree(static_cast<VBehaviorContainer*>(script->GetObject())->GetQzBehavior(), TVI_ROOT);
    }
}

void CUIKSchematicFilterBox::RefreshTreeLabels(void* item) {
    if (!tree_) return;
    // Goes over the direct children of the given item. Labels are read afresh from the nodes, and
    // an item whose node is not found keeps its text.
    for (HTREEITEM child = tree_->GetChildItem(static_cast<HTREEITEM>(item)); child;
         child = tree_->GetNextSiblingItem(child))
        if (VNode* node = NodeOf(static_cast<DWORD>(tree_->GetItemData(child))))
            tree_->SetItemText(child, NameOf(node));
}

// ---------------------------------------------------------------- selection both ways

void CUIKSchematicFilterBox::OnElementSelected(VNode* node) {
    // Carries a selection made in the schematic over to the list. syncing_ stops the row's change
    // notice from being sent back to the view through OnListItemChanged.
    if (!list_ || !node) return;
    syncing_ = 1;
    const int at = list_->FindItem(static_cast<DWORD>(node->GetID()));
    // A node without a row, because its kind is not listed or a filter hides it, is not recorded
    // either.
    if (at >= 0) {
        list_->SetItemSelected(at, TRUE);
        selectedIds_.AddTail(Word(static_cast<std::uint32_t>(node->GetID())));
    }
    // The flag is a plain switch, not a count: it is off after this call even if a caller had set
    // it. The other handlers of this group end the same way.
    syncing_ = 0;
}

void CUIKSchematicFilterBox::OnElementsSelected(CUIKList* nodes) {
    if (!nodes) return;
    SetListRedraw(false);
    for (int i = 0; i < nodes->GetCount(); ++i) OnElementSelected(static_cast<VNode*>(nodes->GetAt(i)));
    SetListRedraw(true);
}

// The counterpart of OnElementSelected. The id is removed even when the node has no row, so no
// record of it is left over.
void CUIKSchematicFilterBox::OnElementDeselected(VNode* node) {
    if (!list_ || !node) return;
    syncing_ = 1;
    const int at = list_->FindItem(static_cast<DWORD>(node->GetID()));
    if (at >= 0) list_->SetItemSelected(at, FALSE);
    selectedIds_.Remove(Word(static_cast<std::uint32_t>(node->GetID())));
    syncing_ = 0;
}

void CUIKSchematicFilterBox::OnSelectionCleared() {
    // Done before the list test, so the record is emptied even when there is no list.
    selectedIds_.RemoveAll();
    if (!list_) return;
    syncing_ = 1;
    SetListRedraw(false);
    list_->DeselectAll();
    SetListRedraw(true);
    syncing_ = 0;
}

// Has to be called while the node still exists, since its id and kind are read here.
void CUIKSchematicFilterBox::RemoveElement(VNode* node) {
    if (!node) return;
    const auto id = static_cast<std::uint32_t>(node->GetID());
    selectedIds_.Remove(Word(id));
    if (list_) list_->DeleteItemByData(id);
    // Only behavior containers are given tree items. Deleting an item takes the items below it
    // along.
    if (tree_ && tree_->GetSafeHwnd() && IsVNodeKindOf(node, VT_BEHAVIORCONTAINER))
        if (HTREEITEM item = tree_->FindItemByData(id, nullptr, TRUE, nullptr, -1)) tree_->DeleteItem(item);
}

// Returns 0 when the row was relabelled and -1 when there is no list, node or row. The text filter
// is not applied again, so a row stays even if its new name no longer matches.
int CUIKSchematicFilterBox::RenameElement(VNode* node) {
    if (!list_ || !node) return -1;
    const int at = list_->FindItem(static_cast<DWORD>(node->GetID()));
    if (at < 0) return -1;
    list_->SetItemText(at, NameOf(node));
    return 0;
}

// Carries a change made in the list over to the schematic. The row's new state is compared with
// the node's highlight, and the view is called only when they differ; a notice that merely repeats
// the known state changes no selection.
void CUIKSchematicFilterBox::OnListItemChanged(int index, bool selected) {
    if (syncing_ || !list_) return;
    syncing_ = 1;
    const DWORD id = list_->GetItemData(index);
    VNode* node = NodeOf(id);
    if (!node) {
        // The element behind the row is gone, so the row goes as well.
        list_->DeleteItemByData(id);
    } else if (selected && !node->GetObject()->IsHighlighted()) {
        selectedIds_.AddTail(Word(id));
        if (view_) view_->AddToSelection(node, 1, 0);
    } else if (!selected && node->GetObject()->IsHighlighted()) {
        selectedIds_.Remove(Word(id));
        if (view_) view_->RemoveFromSelection(node, 0);
    }
    ScheduleSync();
    syncing_ = 0;
}

// Puts off the costly part of a selection change. Setting a timer again under the same id restarts
// its 100 ms, so a run of row changes ends in one sync instead of one for each row.
void CUIKSchematicFilterBox::ScheduleSync() {
    pendingSync_ = 1;
    if (GetWnd() && GetWnd()->GetSafeHwnd()) GetWnd()->SetTimer(kSyncTimer, 100);
}

void CUIKSchematicFilterBox::OnSyncTimer(bool held) {
    CWnd* wnd = GetWnd();
    // Nothing is waiting, so the timer is stopped; a Windows timer would go on firing by itself.
    if (!pendingSync_) {
        if (wnd && wnd->GetSafeHwnd()) wnd->KillTimer(kSyncTimer);
        return;
    }
    // While the mouse button or an arrow key is down the selection may still be moving. The timer
    // is left running and asks again 100 ms later.
    if (held) return;
    if (wnd && wnd->GetSafeHwnd()) wnd->KillTimer(kSyncTimer);
    if (view_) {
        // In list mode the whole recorded selection is handed over. In tree mode the view has
        // already been given its one node by SelectOnly, so a redraw is enough.
        if (listMode_)
            view_->SetSelection(&selectedIds_, 0, 1);
        else
            view_->Redraw();
    }
    UpdateCountLine(1);
    pendingSync_ = 0;
}

// The count passed in is used only in tree mode and only when it is not negative; list mode asks
// the list. UpdateCountLine(1) with three rows selected thus shows 3 in list mode and 1 in tree
// mode.
void CUIKSchematicFilterBox::UpdateCountLine(int count) {
    char text[64];
    std::snprintf(text, sizeof text, "%d Entities Selected.",
                  !listMode_ && count >= 0 ? count : (list_ ? list_->GetSelectedCount() : 0));
    countLine_ = text;
    SetGraphicItemText(kCountLineId, countLine_.c_str());
    if (CWnd* wnd = GetWnd(); wnd && wnd->GetSafeHwnd()) {
        // The device context is not drawn with. It is fetched and given back at once to learn
        // whether Windows can still supply one, and only then are the items drawn.
        if (CDC* dc = wnd->GetDC()) {
            wnd->ReleaseDC(dc);
            DrawGraphicItems();
        } else {
            PrintStatus("Resources low, you should save your level & quit", 1);
        }
    }
}

// ---------------------------------------------------------------- commands

void CUIKSchematicFilterBox::ToggleKind(std::uint32_t bit) {
    // Must run before the mask is flipped: a kind that is on now is about to go off, and its
    // button is set while the kind is not listed. A bit without a check button is flipped all the
    // same. The caller refreshes the list afterwards.
    if (const Kind* kind = KindOf(bit); kind && kind->checkButton)
        if (auto* button = dynamic_cast<CUIKButton*>(GetControl(kind->checkButton)))
            button->SetCheck((kindMask_ & bit) ? 1 : 0);
    kindMask_ ^= bit;
}

// Null counts as no filter. The list is rebuilt in full, since a new text can both bring rows in
// and take them out while the mask stays the same.
void CUIKSchematicFilterBox::SetTextFilter(const char* text) {
    textFilter_ = text ? text : "";
    RefreshList(1);
}

// Limits the list to a container and what lies below it; id 0 stands for no limit. With parent 7
// set, passing node 7 again changes nothing, while null or a node that is not a container lifts
// the limit.
void CUIKSchematicFilterBox::KeepOnlyChildrenOf(VNode* node) {
    const std::uint32_t id = node ? static_cast<std::uint32_t>(node->GetID()) : 0;
    if (id == parentId_) return;
    parentId_ = 0;
    std::string name;
    if (IsVNodeKindOf(node, VT_BEHAVIORCONTAINER)) {
        parentId_ = id;
        name = NameOf(node);
    }
    SetGraphicItemText(kParentNameId, name.c_str());
    RefreshList(1);
}

// Selects the listed rows, so elements hidden by the filters are not included. The view's
// selection is emptied first and then built up again row by row.
void CUIKSchematicFilterBox::SelectAll() {
    if (!list_) return;
    SetListRedraw(false);
    syncing_ = 1;
    selectedIds_.RemoveAll();
    if (view_) view_->DeselectAll(0, 0);
    // Goes backwards so that deleting a row without a node does not shift the rows still to come.
    for (int i = list_->GetItemCount() - 1; i >= 0; --i) {
        const DWORD id = list_->GetItemData(i);
        VNode* node = NodeOf(id);
        if (!node) {
            list_->DeleteItem(i);
            continue;
        }
        selectedIds_.AddTail(Word(id));
        list_->SetItemSelected(i, TRUE);
        if (view_) view_->AddToSelection(node, 1, 0);
    }
    SetListRedraw(true);
    syncing_ = 0;
    ScheduleSync();
    // The view gets the finished selection now; the timer set just before brings the count line up
    // to date later.
    if (view_) view_->SetSelection(&selectedIds_, 0, 1);
}

void CUIKSchematicFilterBox::ClearSelection() {
    SetListRedraw(false);
    syncing_ = 1;
    selectedIds_.RemoveAll();
    if (view_) view_->DeselectAll(0, 0);
    // This call switches syncing_ off and painting on before it returns, so any further row
    // changes placed after it would not be covered by the guard.
    OnSelectionCleared();
    SetListRedraw(true);
    syncing_ = 0;
    ScheduleSync();
    if (view_) view_->SetSelection(&selectedIds_, 0, 1);
}

void CUIKSchematicFilterBox::InvertSelection() {
    if (!list_) return;
    SetListRedraw(false);
    syncing_ = 1;
    for (int i = list_->GetItemCount() - 1; i >= 0; --i) {
        const DWORD id = list_->GetItemData(i);
        VNode* node = NodeOf(id);
        if (!node) {
            list_->DeleteItem(i);
            continue;
        }
        // Goes by the row's own state. The row, selectedIds_ and the view are changed together so
        // that the three stay in step.
        if (list_->IsItemSelected(i)) {
            list_->SetItemSelected(i, FALSE);
            selectedIds_.Remove(Word(id));
            if (view_) view_->RemoveFromSelection(node, 0);
        } else {
            list_->SetItemSelected(i, TRUE);
            selectedIds_.AddTail(Word(id));
            if (view_) view_->AddToSelection(node, 1, 0);
        }
    }
    SetListRedraw(true);
    syncing_ = 0;
    ScheduleSync();
    if (view_) view_->SetSelection(&selectedIds_, 0, 1);
}

void CUIKSchematicFilterBox::ShowInSchematic() {
    if (!view_) return;
    if (listMode_) {
        if (!list_ || list_->GetSelectedCount() < 1) return;
        // GetSelectedItems writes one index per selected row into the buffer, so its size has to
        // come from the count.
        std::vector<int> selected(static_cast<std::size_t>(list_->GetSelectedCount()));
        list_->GetSelectedItems(selected.data());
        int highest = selected[0];
        // With several rows selected, the one lowest in the list is shown: rows 2, 5 and 3 lead to
        // row 5.
        for (int i : selected) highest = i > highest ? i : highest;
        const DWORD id = list_->GetItemData(highest);
        if (VNode* node = NodeOf(id); IsVNodeKindOf(node, VT_OBJECT))
            view_->ShowNode(node);
        else
            list_->DeleteItemByData(id);
    } else if (tree_ && tree_->GetSafeHwnd()) {
        if (HTREEITEM caret = tree_->GetSelectedItem())
            if (VNode* node = NodeOf(static_cast<DWORD>(tree_->GetItemData(caret)))) view_->ShowNode(node);
    }
}

void CUIKSchematicFilterBox::DeleteSelection() {
    // What gets deleted is the view's selection, not the rows marked in the list.
    if (!view_ || view_->GetSelectionCount() == 0) return;
    if (UIMessageBox("Confirm selection deletion?\n(not cancelable through cancel button)", nullptr, MB_YESNO) != IDYES)
        return;
    // Closed for the length of the deletion, so that notices and messages arriving meanwhile do
    // not refresh a list whose elements are being removed. It must be set again on every path,
    // hence before the result is looked at.
    open_ = 0;
    const int refused = view_->DeleteSelection(0);
    open_ = 1;
    // A nonzero result leaves list and tree as they were.
    if (refused) {
        if (listMode_ && list_) list_->SetFocus();
        return;
    }
    if (list_) {
        list_->Clear();
        RefreshList(1);
    }
    if (tree_) RefreshTree(0);
}

// The node an edit is about: the first selected row, or the tree's caret
// item; null without one.
VNode* CUIKSchematicFilterBox::EditedNode(bool tree, bool* found) {
    *found = false;
    // found tells two null results apart: no row or item chosen, and a chosen one whose id no
    // longer finds a node.
    if (tree) {
        HTREEITEM caret = tree_ && tree_->GetSafeHwnd() ? tree_->GetSelectedItem() : nullptr;
        if (!caret) return nullptr;
        *found = true;
        return NodeOf(static_cast<DWORD>(tree_->GetItemData(caret)));
    }
    const int row = FirstSelectedRow();
    if (row < 0) return nullptr;
    *found = true;
    return NodeOf(list_->GetItemData(row));
}

// Gives -1 when there is no list or no selected row, so callers test for a negative value.
int CUIKSchematicFilterBox::FirstSelectedRow() {
    if (!list_ || list_->GetSelectedCount() < 1) return -1;
    std::vector<int> selected(static_cast<std::size_t>(list_->GetSelectedCount()));
    list_->GetSelectedItems(selected.data());  // in the list's order
    return selected.front();
}

// The result is the answer to the control's request to start editing: 1 refuses, 0 allows.
int CUIKSchematicFilterBox::BeginRename(bool tree) {
    bool found = false;
    VNode* node = EditedNode(tree, &found);
    // Building blocks keep the names their library gave them.
    return !found || IsBuildingBlock(node) ? 1 : 0;
}

// Only opens the edit field. The control then asks through HandleNotify, so BeginRename can still
// refuse a building block.
void CUIKSchematicFilterBox::StartRename() {
    if (!listMode_) {
        if (tree_ && tree_->GetSafeHwnd())
            if (HTREEITEM caret = tree_->GetSelectedItem()) tree_->EditLabel(caret);
        return;
    }
    if (const int row = FirstSelectedRow(); row >= 0) list_->EditLabel(row);
}

// Called when editing ends, from the list or the tree. A null text, which Windows sends when the
// edit was cancelled, and an empty one change nothing. Nodes other than behavior containers also
// keep their names.
void CUIKSchematicFilterBox::Rename(VNode* node, const char* text, void* treeItem) {
    if (!text || !*text || !IsVNodeKindOf(node, VT_BEHAVIORCONTAINER)) return;
    VObject* element = node->GetObject();
    QzObject* object = element->GetQzObject();
    if (!object) return;
    if (IsVNodeKindOf(node, VT_SCRIPT)) {
        // The script's name is its engine object's: the views take it from
        // the change notice.
        object->SetName(text);
        // The notice carries the engine object's id in its pointer argument, not a pointer to the
        // object.
        SendUINotification(UINotify::ObjectChanged, this,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(object->GetID())));
    } else {
        element->SetName(text);
        if (view_) view_->Redraw();
    }
    // A rename begun in the list passes no item, so the tree is not touched by it. The list row
    // below is updated in both cases.
    if (treeItem && tree_ && tree_->GetSafeHwnd()) tree_->SetItemText(static_cast<HTREEITEM>(treeItem), text);
    if (list_) {
        const int at = list_->FindItem(static_cast<DWORD>(node->GetID()));
        if (at >= 0) list_->SetItemText(at, text);
    }
}

void CUIKSchematicFilterBox::Cancel() {
    // Order matters here: the present selection is dropped, the saved one is put back, and only
    // then may Close run, because it empties savedSelection_. Deleted elements do not come back.
    ClearSelection();
    if (view_) {
        view_->DeselectAll(0, 0);
        view_->SetSelection(&savedSelection_, 0, 1);
    }
    Close();
}

// The view has been following the list all along, so accepting the selection needs nothing more
// than closing.
void CUIKSchematicFilterBox::Select() { Close(); }

// Both controls must exist, since one is hidden as the other is shown.
void CUIKSchematicFilterBox::ToggleTreeView() {
    if (!list_ || !tree_) return;
    listMode_ = !listMode_;
    if (auto* button = dynamic_cast<CUIKButton*>(GetControl(0x137))) button->SetCheck(listMode_ ? 0 : 1);
    CWnd* listWnd = list_->GetWindow();
    if (listMode_) {
        SetGraphicItemText(kToggleTextId, "Toggle to Tree View");
        if (tree_->GetSafeHwnd()) tree_->ShowWindow(SW_HIDE);
        if (listWnd) listWnd->ShowWindow(SW_SHOW);
        // In tree mode the selection went through the view and this record was emptied. It is
        // built again from the nodes' highlights, and each row is set to match.
        selectedIds_.RemoveAll();
        for (int i = 0; i < list_->GetItemCount(); ++i) {
            const DWORD id = list_->GetItemData(i);
            VNode* node = NodeOf(id);
            const bool marked = IsVNodeKindOf(node, VT_OBJECT) && node->GetObject()->IsHighlighted();
            list_->SetItemSelected(i, marked ? TRUE : FALSE);
            if (marked) selectedIds_.AddTail(Word(id));
        }
    } else {
        SetGraphicItemText(kToggleTextId, "Toggle to List View");
        if (tree_->GetSafeHwnd()) tree_->ShowWindow(SW_SHOW);
        if (listWnd) listWnd->ShowWindow(SW_HIDE);
        // Names may have been changed from the list in the meantime, and that does not update the
        // tree.
        RefreshTreeLabels(TVI_ROOT);
    }
    // The All, None and Invert buttons work on list rows, so they are hidden along with the list.
    for (UINT id : {0x130u, 0x131u, 0x132u})
        if (CUIKWrapper* control = GetControl(id))
            if (CWnd* w = control->GetCWnd()) w->ShowWindow(listMode_ ? SW_SHOW : SW_HIDE);
}

int CUIKSchematicFilterBox::ReceiveNotification(CUIKNotification* notification) {
    // Objects loaded or a scene change while open: the kinds are as they
    // were, the tree is rebuilt over the scripts now shown.
    if (!notification || !open_) return 0;
    const std::uint32_t id = notification->GetNotificationID();
    // Other notices are ignored, as are these two while the box is closed; Open rebuilds list and
    // tree itself.
    if (id != UINotify::CurrentSceneChanged && id != UINotify::LoadedObjects) return 0;
    Stopwatch watch("=> Filter Box Scene Changed : ");
    RefreshList(0);
    RefreshTree(0);
    return 0;
}

// The base class has the first say, and -1 means nobody has handled the message. The box adds its
// own handling only in that case and only while open.
LRESULT CUIKSchematicFilterBox::HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT base = CUIKDialogWindow::HandleMessage(panel, message, wParam, lParam);
    if (base != -1 || !open_) return base;
    if (message == WM_TIMER && wParam == kSyncTimer) {
        // GetKeyState sets the high bit for a key that is down, which makes its signed result
        // negative.
        bool held = ::GetKeyState(VK_LBUTTON) < 0;
        for (int key : {VK_UP, VK_DOWN, VK_RIGHT, VK_LEFT}) held = held || ::GetKeyState(key) < 0;
        OnSyncTimer(held);
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        // Unlike the Cancel button, Escape keeps the present selection and just closes.
        Close();
        return 0;
    }
    if (message == WM_NOTIFY) return HandleNotify(lParam);
    if (message == WM_COMMAND) return HandleCommand(wParam);
    return -1;
}

// The kind toggles break out of the switch to the shared RefreshList(0) at the end; the other
// commands do their own updating and return. An unknown id gives -1, for not handled.
LRESULT CUIKSchematicFilterBox::HandleCommand(WPARAM wParam) {
    const UINT id = LOWORD(wParam);
    // Clicking leaves a button checked, so the ones that stand for a single action are set back to
    // 0.
    auto uncheck = [this](UINT control) {
        if (auto* button = dynamic_cast<CUIKButton*>(GetControl(control))) button->SetCheck(0);
    };
    switch (id) {
    case 0x101:
        Cancel();
        uncheck(id);
        return 0;
    case 0x102:
        uncheck(id);
        Select();
        return 0;
    case 0x110:
        ToggleKind(kFilterScripts);
        break;
    case 0x111:
        ToggleKind(kFilterBehaviors);
        break;
    case 0x112:
        ToggleKind(kFilterBuildingBlocks);
        break;
    case 0x113:
        ToggleKind(kFilterComments);
        break;
    case 0x121:
        ToggleKind(kFilterShortcuts);
        break;
    case 0x114:
    case 0x115:
    case 0x116:
    case 0x117:
    case 0x118:
    case 0x119:
        // Maps six consecutive ids to six consecutive bits: 0x114 gives 1 << 5 = 0x20, and 0x119
        // gives 1 << 10 = 0x400.
        ToggleKind(1u << (5 + (id - 0x114)));
        break;
    case 0x120:
        ToggleKind(0x800);
        break;
    case 0x130:
        uncheck(id);
        SelectAll();
        return 0;
    case 0x131:
        uncheck(id);
        ClearSelection();
        return 0;
    case 0x132:
        uncheck(id);
        InvertSelection();
        return 0;
    case 0x133:
        uncheck(id);
        ShowInSchematic();
        return 0;
    case 0x136:
        uncheck(id);
        DeleteSelection();
        return 0;
    case 0x137:
        ToggleTreeView();
        return 0;
    case kTextFilterId:
        // An edit control sends other codes under the same id; only a change of its text refills
        // the list. The buffer holds up to 255 characters and the ending zero.
        if (HIWORD(wParam) == EN_CHANGE) {
            char text[256] = {};
            if (CUIKWrapper* edit = GetControl(kTextFilterId))
                if (CWnd* w = edit->GetCWnd()) w->GetWindowText(text, sizeof text);
            SetTextFilter(text);
        }
        return 0;
    case kParentClearId:
        uncheck(id);
        // Without a parent set there is no limit to lift, and the full rebuild is spared.
        if (parentId_) {
            parentId_ = 0;
            SetGraphicItemText(kParentNameId, "");
            RefreshList(1);
        }
        return 0;
    default:
        return -1;
    }
    RefreshList(0);
    return 0;
}

LRESULT CUIKSchematicFilterBox::HandleNotify(LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header) return -1;
    // Windows notification codes are negative numbers kept in an unsigned field; the cast lets
    // them be compared as written below.
    const int code = static_cast<int>(header->code);
    // Nothing is kept per row: a cleared list need not tell each row, and
    // an added row asks for nothing (answered here, not passed on to the
    // frame's handling, since lists are filled by the thousand).
    if (header->idFrom == kListId && header->code == static_cast<UINT>(LVN_DELETEALLITEMS)) return TRUE;
    if (header->idFrom == kListId && header->code == static_cast<UINT>(LVN_INSERTITEM)) return 0;
    if (header->idFrom == kListId && code == -101 && !syncing_) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // A notice may concern something other than state, such as text or image, and has no
        // bearing on the selection.
        if (change->uChanged & LVIF_STATE) OnListItemChanged(change->iItem, (change->uNewState & LVIS_SELECTED) != 0);
        return -1;
    }
    // The tree selects one item at a time, so the list's rows and the record are emptied and the
    // view is left with that node alone. syncing_ covers the deselected rows, whose notices would
    // otherwise reach the view one by one.
    if (header->idFrom == kTreeId && code == -402 && !syncing_ && tree_) {
        syncing_ = 1;
        selectedIds_.RemoveAll();
        if (list_) list_->DeselectAll();
        const auto* change = reinterpret_cast<const NMTREEVIEW*>(lParam);
        if (view_) view_->SelectOnly(NodeOf(static_cast<DWORD>(change->itemNew.lParam)), 0);
        syncing_ = 0;
        ScheduleSync();
        return -1;
    }
    // The sending control is not checked, so this works from the list and the tree alike;
    // ShowInSchematic picks the element by the current mode.
    if (code == -3) {
        ShowInSchematic();
        return -1;
    }
    // Renaming in place. A row's label is set by the rename itself: the
    // list keeps its old one when nothing was renamed.
    const bool fromList = header->idFrom == kListId, fromTree = header->idFrom == kTreeId;
    if ((fromList && code == -105) || (fromTree && code == -410)) return BeginRename(fromTree);
    if (fromList && code == -106) {
        const auto* edit = reinterpret_cast<const NMLVDISPINFO*>(lParam);
        // The row index is tested before its data is read. No tree item is passed, since the edit
        // came from the list.
        if (list_ && edit->item.iItem >= 0)
            Rename(NodeOf(list_->GetItemData(edit->item.iItem)), edit->item.pszText, nullptr);
        return 0;
    }
    if (fromTree && code == -411) {
        const auto* edit = reinterpret_cast<const NMTVDISPINFO*>(lParam);
        // The item's lParam is the node id stored by AddBehaviorToTree.
        Rename(NodeOf(static_cast<DWORD>(edit->item.lParam)), edit->item.pszText, edit->item.hItem);
        return 1;
    }
    if (code == -15) {
        const auto* key = reinterpret_cast<const NMKEY*>(lParam);
        if (key->nVKey == VK_DELETE) DeleteSelection();
        if (key->nVKey == VK_F2) StartRename();
        return -1;
    }
    if (header->idFrom == kListId && code == -5 && list_) {
        int index = -1;
        DWORD data = 0;
        CUIKString text;
        list_->GetClickedItem(&index, &text, &data);
        // A click on a row limits the list to that element's subtree if it is a container. A click
        // beside the rows passes null and lifts the limit.
        KeepOnlyChildrenOf(index >= 0 ? NodeOf(data) : nullptr);
        return -1;
    }
    return -1;
}
