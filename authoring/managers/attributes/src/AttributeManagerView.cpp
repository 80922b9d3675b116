// The attribute manager's view, its left half: the toolbar, the category
// tree with its attribute types, renaming, deleting, the tree's menu and
// keys, and the answers to the attribute notifications.
#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzParameterManager.h"
#include "host/GlobalHelpers.h"
#include "managers/attributes/AttributeManager.h"
#include "controls/ZelkSplitBar.h"
#include "host/Notifications.h"
#include "managers/common/ManagerDialogs.h"
#include "mfc/afxwin.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKWindow.h"

namespace {

// Mirrors the engine's attribute categories and types in a two-level tree and carries the user's
// edits back to the engine. Items at depth 0 are categories, deeper ones are types, and each
// item's data holds the engine's index, with -1 for the item of no category. Commands and control
// notifications enter through HandleMessage, change the engine, mark the level modified and send a
// UI notification. The On... handlers then patch the tree, whereas RebuildTree makes it anew.
// InitializeView has to create the controls first.
constexpr std::uint32_t kRenameable = 1;
constexpr std::uint32_t kDeletable = 2;
// The three values are tested as single bits of the engine's category and type flags. Flags of 5,
// for example, mean renameable and hidden, so such an entry gets no tree item.
constexpr std::uint32_t kHidden = 4;

QzAttributeManager* Attributes() { return QzGetAttributeManager(); }

// Reads back the index stored with SetItemData. The signed cast restores -1 for the item of no
// category, which is also the answer for a null item.
int ItemInt(CUIKTreeItem* item) { return item ? static_cast<int>(static_cast<std::intptr_t>(item->data)) : -1; }

// Packs an index into the data word of a notification; the editor's IntOf unpacks it.
void* IntWord(int value) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(value)); }

const char* Label(const CUIKTreeItem* item) { return item ? static_cast<const char*>(item->text) : ""; }

// The label order of the tree: pinned items first, then names without
// regard to case (an object item's name, else its label), a missing name
// first.
int CompareTreeLabels(const void* a, const void* b) {
    // The arguments point at slots holding item pointers, as with qsort, so one dereference leads
    // to the item.
    const CUIKTreeItem* x = *static_cast<CUIKTreeItem* const*>(a);
    const CUIKTreeItem* y = *static_cast<CUIKTreeItem* const*>(b);
    const bool px = (x->flags & UIK_TREE_OWNERUSE) != 0, py = (y->flags & UIK_TREE_OWNERUSE) != 0;
    // The pin decides only when the two differ; two pinned items are still ordered by name.
    if (px != py) return px ? -1 : 1;
    auto name = [](const CUIKTreeItem* i) -> const char* {
        if ((i->flags & UIK_TREE_OBJECT) && i->object)
            if (QzObject* o = QzGetObject(i->object)) return o->GetName();
        return i->text.IsEmpty() ? nullptr : static_cast<const char*>(i->text);
    };
    const char* nx = name(x);
    const char* ny = name(y);
    // Keeps null names away from strcasecmp. A null name against "Mass" gives 0 - 1 = -1 and sorts
    // first, and two null names give 0.
    if (!nx || !ny) return (nx ? 1 : 0) - (ny ? 1 : 0);
    return ::strcasecmp(nx, ny);
}

}  // namespace

AttributeManagerView::AttributeManagerView(CUIKEditor* editor, CUIKWindow* window, unsigned)
    : ManagerView(editor, window, kAttributeManagerViewClassId, kAttributeManagerViewName) {}

AttributeManagerView::~AttributeManagerView() {
    DestroyManagerControl(list_);
    DestroyManagerControl(tree_);
    DestroyManagerControl(split_);
}

int AttributeManagerView::InitializeView() {
    CUIKWindow* w = GetWindow();
    // The tree pointer doubles as the mark that the view is already built, so a second call does
    // not create the controls again.
    if (!w || !w->GetWnd() || tree_) return 0;
    CWnd* wnd = w->GetWnd();
    RECT r{0, 0, 0, 0};
    wnd->GetClientRect(&r);
    // The popup entry takes no area on the strip. It is made here so that ShowContextMenu can find
    // it later by kPopup.
    const ManagerStripItem items[] = {
        {"popup", CUIK_GRAPHICITEM_POPUPMENU, {0, 0, 0, 0}, kPopup, nullptr, {}},
        {"0", CUIK_GRAPHICITEM_FRAME, {0, r.top, r.right, r.top + 21}, kTitle, nullptr, {}},
        {"AddCategory",
         CUIK_GRAPHICITEM_BUTTON,
         {15, 2, 81, 19},
         kAddCategory,
         "Create new category or attribute ",
         {1053, 1054, 1055, 1055, 1053}},
        ManagerSeparatorItem(87, 105, 2, 19),
        {"Copy",
         CUIK_GRAPHICITEM_BUTTON,
         {94, 1, 111, 20},
         kCopyButton,
         "Copy selected item value",
         {1057, 1058, 1059, 1060, 1057}},
        {"Paste",
         CUIK_GRAPHICITEM_BUTTON,
         {114, 1, 131, 20},
         kPasteButton,
         "Paste Value on selected items",
         {1061, 1062, 1063, 1064, 1061}},
        ManagerSeparatorItem(137, 106),
        ManagerCloseItem(r, kCloseButton),
        kManagerGrip[0],
        kManagerGrip[1],
        {"Free Space", CUIK_GRAPHICITEM_FRAME, {0, r.top + 21, 6, r.bottom}, kFree, nullptr, {}},
    };
    AddManagerStripItems(w, items);
    if (CUIKGraphicItem* free = w->GetGraphicItem(kFree)) free->SetDrawBorder(0);

    tree_ = new CUIKEntityTreeCtrl;
    // The controls start below the 21-pixel strip and adjoin without gaps: the tree spans x 6 to
    // 306, the bar 306 to 310, and the list the rest.
    tree_->Create(WS_CHILD | WS_VISIBLE, RECT{6, r.top + 21, 306, r.bottom}, wnd, kTree);
    tree_->ModifyStyleEx(0, WS_EX_LEFTSCROLLBAR);
    tree_->SetStyle(2);
    ApplyManagerLook(tree_);
    glyphs_ = MakeManagerTreeGlyphs();
    tree_->SetButtonImageList(glyphs_);
    SetManagerColumns(tree_, {{"Attributes", 250}, {"Type", 100}});
    tree_->SetColumnCompare(0, &CompareTreeLabels);
    tree_->SetSortColumn(0);

    // The bar stands between the tree and the list and moves left and right.
    split_ = new ZelkSplitBar(ZelkSplitBar::kVertical);
    split_->SetBackColor(theUIColors[2]);
    split_->Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{306, r.top + 21, 310, r.bottom}, wnd, kSplit);
    split_->SetSize(4);

    list_ = new CUIKEntityListCtrl;
    list_->Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{310, r.top + 21, r.right, r.bottom}, wnd, kList);
    list_->SetStyle(3);
    ApplyManagerLook(list_);
    SetManagerColumns(list_, {{"Object Name", 100}, {"Attribute Name", 200}, {"Attribute Value", 350}});
    list_->SetColumnCompare(0, &AttributeManagerView::CompareRowsByObject);
    list_->SetColumnCompare(1, &AttributeManagerView::CompareRowsByAttribute);
    list_->SetColumnCompare(2, &AttributeManagerView::CompareRowsByValue);
    list_->SetSortColumn(0);

    // Filling comes last, when columns, label order and sort column are set.
    RebuildTree();
    return 0;
}

// Repaints the value list alone; methods that change the tree repaint it themselves.
int AttributeManagerView::Redraw() {
    if (list_ && list_->GetSafeHwnd()) {
        for (int i = 0; i < list_->GetRowCount(); ++i) list_->RedrawRows(list_->GetRow(i), list_->GetRow(i), FALSE);
        list_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return 1;
}

void AttributeManagerView::LayoutControls() {
    CUIKWindow* w = GetWindow();
    // A size message can arrive before InitializeView has made the bar, and then there is nothing
    // to lay out.
    if (!w || !w->GetWnd() || !split_ || !split_->GetSafeHwnd()) return;
    RECT r{0, 0, 0, 0};
    w->GetWnd()->GetClientRect(&r);
    CRect s;
    // The bar's current place is the input of the layout: it keeps its left edge, and tree and
    // list share what remains. GetWindowRect answers in screen coordinates, hence the conversion.
    split_->GetWindowRect(&s);
    w->GetWnd()->ScreenToClient(&s);
    w->SetGraphicItemRect(kTitle, r.left, r.top, r.right, r.top + 21);
    w->SetGraphicItemRect(kFree, 0, r.top + 21, 6, r.bottom);
    const int size = split_->GetSize();
    // Keeps the bar inside a window that has shrunk. With a client width of 500 and a 4-pixel bar
    // standing at 600, x becomes 496 and the list is left with width 0.
    const int x = std::min<int>(s.left, r.right - size);
    tree_->MoveWindow(6, r.top + 21, x - 6, r.bottom - r.top - 21, TRUE);
    list_->MoveWindow(x + size, r.top + 21, r.right - x - size, r.bottom - r.top - 21, TRUE);
    split_->MoveWindow(x, r.top + 21, size, r.bottom - r.top - 21, TRUE);
    Redraw();
}

// Follows a move of the bar, where LayoutControls follows a change of the window. A bar at 200 to
// 204 with the tree's left edge at 6 makes the tree 194 wide and starts the list at 204.
void AttributeManagerView::FitToSplitBar() {
    CUIKWindow* w = GetWindow();
    if (!w || !w->GetWnd() || !split_) return;
    CRect s, c, t, l;
    split_->GetWindowRect(&s);
    w->GetWnd()->ScreenToClient(&s);
    w->GetWnd()->GetClientRect(&c);
    tree_->GetWindowRect(&t);
    w->GetWnd()->ScreenToClient(&t);
    list_->GetWindowRect(&l);
    w->GetWnd()->ScreenToClient(&l);
    tree_->MoveWindow(t.left, t.top, s.left - t.left, c.bottom - t.top, TRUE);
    list_->MoveWindow(s.right, l.top, c.right - s.right, c.bottom - l.top, TRUE);
    split_->MoveWindow(s.left, l.top, s.Width(), c.bottom - l.top, TRUE);
}

// ------------------------------------------------------------------ tree

CUIKTreeItem* AttributeManagerView::AddAttributeItem(CUIKTreeItem* parent, int type, const char* noParameterText) {
    QzAttributeManager* am = Attributes();
    const char* name = am->GetAttributeNameByType(type);
    CUIKTreeItem* item = tree_->InsertItem(name ? name : "", 0, parent);
    if (!item) return nullptr;
    tree_->SetItemData(item, static_cast<std::uintptr_t>(type));
    if (am->GetAttributeFlags(type) & kRenameable) tree_->SetItemFlags(item, item->flags | UIK_TREE_EDITABLE);
    const int parameterType = am->GetAttributeParameterType(type);
    const char* typeName = nullptr;
    // A negative parameter type is not looked up. Whichever step of this chain fails, typeName
    // stays null and the caller's text takes over below.
    if (parameterType >= 0)
        if (QzParameterManager* pm = QzGetParameterManager())
            if (QZ_PARAMETER_TYPE* d = pm->GetParameterTypeDescription(parameterType)) typeName = d->TypeName;
    // RebuildTree and Refresh pass null here, which leaves the Type column without a cell;
    // OnAttributeRegistered passes a placeholder text.
    if (!typeName) typeName = noParameterText;
    if (typeName) {
        // The tree owns the cell it is given.
        auto* cell = new CUIKListCell;
        cell->flags = 0x402;
        cell->SetText(typeName);
        tree_->SetCell(item, 0, cell);
    }
    return item;
}

void AttributeManagerView::RebuildTree() {
    QzAttributeManager* am = Attributes();
    if (!tree_ || !am) return;
    // Everything is made again from the engine's state, so item pointers taken before this call
    // must not be used after it.
    tree_->DeleteAllItems(FALSE);
    // The pass for -1 makes the item that gathers types without a category. With two categories
    // the passes are -1, 0 and 1.
    for (int c = -1; c < am->GetCategoriesCount(); ++c) {
        // Testing c >= 0 first keeps -1 out of the engine's category calls. Index gaps are
        // skipped, and a hidden category takes its types out of the tree with it.
        if (c >= 0 && (!am->IsCategoryIndexValid(c) || (am->GetCategoryFlags(c) & kHidden))) continue;
        CUIKTreeItem* category =
            tree_->InsertItem(c < 0 ? kNoCategoryLabel : am->GetCategoryName(c), 0, tree_->GetRootItem());
        if (!category) continue;
        // Casting through the signed intptr_t widens -1 with its sign, so ItemInt reads -1 again.
        tree_->SetItemData(category, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(c)));
        if (c >= 0 && (am->GetCategoryFlags(c) & kRenameable))
            tree_->SetItemFlags(category, category->flags | UIK_TREE_EDITABLE);
        for (int t = 0; t < am->GetAttributeCount(); ++t) {
            if (!am->IsAttributeIndexValid(t) || am->GetAttributeCategoryIndex(t) != c) continue;
            if (am->GetAttributeFlags(t) & kHidden) continue;
            AddAttributeItem(category, t, nullptr);
        }
    }
    // Sorting precedes collecting the shown items and the layout, so that both work on the final
    // order.
    tree_->SortChildren(tree_->GetRootItem(), TRUE);
    tree_->CollectShownItems(nullptr);
    tree_->UpdateVerticalLayout();
    tree_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Matches the stored index and not the label, so it also works while a rename has left the label
// out of date. Passing -1 finds the item of no category, and a hidden category gives null.
CUIKTreeItem* AttributeManagerView::FindCategoryItem(int category) {
    CUIKTreeItem* root = tree_ ? tree_->GetRootItem() : nullptr;
    for (int i = 0; root && i < root->childCount; ++i)
        if (ItemInt(root->children[i]) == category) return root->children[i];
    return nullptr;
}

CUIKTreeItem* AttributeManagerView::FindCategoryItemByLabel(const char* label) {
    CUIKTreeItem* root = tree_ ? tree_->GetRootItem() : nullptr;
    // The comparison is exact in case, unlike the sort order, and a null label finds nothing.
    for (int i = 0; root && label && i < root->childCount; ++i)
        if (std::strcmp(Label(root->children[i]), label) == 0) return root->children[i];
    return nullptr;
}

// Adds items for types the tree does not show yet and leaves the existing items alone, so
// selection and open branches are not reset as by RebuildTree. Items of types that are gone are
// not removed here.
void AttributeManagerView::Refresh() {
    QzAttributeManager* am = Attributes();
    if (!tree_ || !am) return;
    for (int t = 0; t < am->GetAttributeCount(); ++t) {
        if (!am->IsAttributeIndexValid(t)) continue;
        // Type indices sit in the data of the items below the categories, so that second level is
        // searched; both loops stop at the first match.
        bool shown = false;
        CUIKTreeItem* root = tree_->GetRootItem();
        for (int i = 0; i < root->childCount && !shown; ++i)
            for (int k = 0; k < root->children[i]->childCount && !shown; ++k)
                shown = ItemInt(root->children[i]->children[k]) == t;
        if (shown) continue;
        const int c = am->GetAttributeCategoryIndex(t);
        // Hidden types and types of hidden categories stay out, as in RebuildTree. The test for c
        // >= 0 again guards the flag lookup.
        if ((c >= 0 && (am->GetCategoryFlags(c) & kHidden)) || (am->GetAttributeFlags(t) & kHidden)) continue;
        CUIKTreeItem* parent = FindCategoryItem(c);
        AddAttributeItem(parent ? parent : tree_->GetRootItem(), t, nullptr);
    }
    RefreshList();
}

// The depth decides whether the stored index is looked up among the categories or the types, as
// the same number can occur in both. The item of no category gets 0, so it can be neither renamed
// nor deleted.
std::uint32_t AttributeManagerView::ItemFlags(CUIKTreeItem* item) {
    QzAttributeManager* am = Attributes();
    if (!item || !am) return 0;
    const int index = ItemInt(item);
    if (item->depth == 0) return index < 0 ? 0 : am->GetCategoryFlags(index);
    return am->GetAttributeFlags(index);
}

// Inserts no item itself; OnCategoryAdded and OnAttributeRegistered do that when their
// notifications come in.
void AttributeManagerView::CreateAttributeOrCategory() {
    // The guard lives until the method returns and so spans the whole run of the dialog.
    TimePauseGuard pause;
    if (ManagerDialogs* dialogs = GetManagerDialogs())
        dialogs->RunAttributesDialog(1, GetWindow() ? GetWindow()->GetWnd() : nullptr);
}

void AttributeManagerView::RenameSelected() {
    // Starts the in-place edit for a single selected item and does no more. The typed text reaches
    // CommitRename later, through CommitTreeLabelEdit.
    if (!tree_ || tree_->GetSelectedCount() != 1) return;
    CUIKTreeItem* item = tree_->GetFirstSelectedItem();
    if (ItemFlags(item) & kRenameable) tree_->EditLabel(item);
}

void AttributeManagerView::CommitRename(CUIKTreeItem* item, const char* text) {
    QzAttributeManager* am = Attributes();
    if (!item || !text || !text[0] || !am) return;
    const int index = ItemInt(item);
    if (item->depth == 0) {
        // A result of -1 means the name is free. Otherwise the method returns before item, engine
        // and modified mark are touched.
        if (am->GetCategoryByName(text) != -1) {
            PrintStatus("Name already used, please enter another name", 1);
            return;
        }
        item->text = text;
        am->SetCategoryName(index, text);
        SetLevelModified(1);
        // Sent after the engine holds the new name, because OnCategoryRenamed finds the item by
        // this index and reads the name back from the engine.
        SendUINotification(UINotify::AttributeCategoryRenamed, nullptr, IntWord(index));
    } else {
        // The engine keeps at most 63 characters of a type's name.
        const std::string name = std::string(text).substr(0, kAttributeNameMax);
        // The lookup uses the shortened name, the one that will be stored. Two 70-character names
        // that differ only after character 63 therefore count as the same.
        if (am->GetAttributeTypeByName(name.c_str()) != -1) {
            PrintStatus("Name already used, please enter another name", 1);
            return;
        }
        item->text = name.c_str();
        am->SetAttributeNameByType(index, name.c_str());
        SetLevelModified(1);
        SendUINotification(UINotify::AttributeTypeRenamed, nullptr, IntWord(index));
    }
}

void AttributeManagerView::DeleteSelected() {
    QzAttributeManager* am = Attributes();
    if (!tree_ || !am) return;
    bool categoryRemoved = false;
    // Takes the first selected item until none is left, so every path through the body has to get
    // its item out of the selection.
    while (!tree_->GetSelection().empty()) {
        CUIKTreeItem* item = tree_->GetFirstSelectedItem();
        const std::uint32_t flags = ItemFlags(item);
        if (item->depth == 0) {
            if (!(flags & kDeletable)) {
                // A refused item must be deselected before continuing, or the next pass would
                // fetch it again and the loop would not end.
                tree_->SelectItem(item, 10, FALSE);
                PrintStatus("This category cannot be deleted.", 1);
                continue;
            }
            CWnd* parent = GetWindow() ? GetWindow()->GetWnd() : nullptr;
            if (::MessageBox(parent ? parent->GetSafeHwnd() : nullptr,
                             "It will move every attributes to -No Category- ", "Delete Category",
                             MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
                // Cancelling applies to this category alone: it is deselected and the remaining
                // selected items are still handled.
                tree_->SelectItem(item, 10, FALSE);
                continue;
            }
            // Copied because the label belongs to the item, while the removal and the notification
            // both need the name.
            const std::string name = Label(item);
            am->RemoveCategory(name.c_str());
            SetLevelModified(1);
            SendUINotification(UINotify::AttributeCategoryDeleted, GetEditor(), const_cast<char*>(name.c_str()));
            SendUINotification(UINotify::SetupRefresh, GetEditor(), nullptr);
            if (tree_->IsItemSelected(item)) tree_->SelectItem(item, 10, FALSE);
            tree_->DeleteItem(item, FALSE);
            categoryRemoved = true;
        } else {
            if (!(flags & kDeletable)) {
                PrintStatus("This attribute cannot be deleted.", 1);
                tree_->SelectItem(item, 10, FALSE);
                continue;
            }
            // Read while the type is still registered, since the notification sent afterwards
            // identifies it by this number.
            const int type = ItemInt(item);
            am->UnRegisterAttribute(Label(item));
            SetLevelModified(1);
            SendUINotification(UINotify::AttributeTypeDeleted, GetEditor(), IntWord(type));
            SendUINotification(UINotify::SetupRefresh, GetEditor(), nullptr);
            if (tree_->IsItemSelected(item)) tree_->SelectItem(item, 10, FALSE);
            tree_->DeleteItem(item, FALSE);
        }
    }
    // The types of a removed category now belong under the item of no category, which a rebuild
    // shows. It waits until the loop is done so that the items being walked are not replaced
    // underneath it.
    if (categoryRemoved) RebuildTree();
    tree_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // The selection is empty by now, so the list is brought in line with it.
    RebuildList();
}

void AttributeManagerView::OnTreeKey(UINT key) {
    // Neither shortcut acts while the engine is playing.
    if (QzIsPlaying()) return;
    if (key == VK_DELETE)
        DeleteSelected();
    else if (key == VK_F2)
        RenameSelected();
}

void AttributeManagerView::BuildTreeMenu(CUIKTreeItem* item, CUIKPopupMenu* menu) {
    if (!menu || !item || !tree_) return;
    // The same menu object serves tree and list, so entries from its last use are cleared first.
    menu->RemoveAllItems();
    menu->AddItem("Create Attribut/Category ...", kCmdCreate, FALSE, FALSE, FALSE);
    // Renaming and deleting are offered according to the flags of the one selected item, not of
    // the item passed in. With two items selected, the create entry stands alone.
    if (tree_->GetSelectedCount() == 1) {
        const std::uint32_t flags = ItemFlags(tree_->GetFirstSelectedItem());
        if (flags & kRenameable) menu->AddItem("Rename", kCmdRename, FALSE, FALSE, FALSE);
        if (flags & kDeletable) menu->AddItem("Delete", kCmdDelete, FALSE, FALSE, FALSE);
    }
}

void AttributeManagerView::ShowContextMenu(UINT controlId) {
    POINT screen;
    ::GetCursorPos(&screen);
    CUIKWindow* w = GetWindow();
    auto* menu = w ? dynamic_cast<CUIKPopupMenu*>(w->GetControl(kPopup)) : nullptr;
    if (!menu) return;
    int column = 0;
    // Any other id is taken to mean the list. Both branches give up when the cursor is not over an
    // item or row, so no menu opens on empty space.
    if (controlId == kTree && tree_) {
        CUIKTreeItem* item = ManagerItemAt(tree_, screen, &column);
        if (!item) return;
        BuildTreeMenu(item, menu);
    } else if (list_) {
        if (!ManagerRowAt(list_, screen, &column)) return;
        BuildListMenu(menu);
    } else {
        return;
    }
    menu->Track(screen.x, screen.y);
}

// ------------------------------------------------------------------ notifications

void AttributeManagerView::OnAttributeRegistered(int type) {
    QzAttributeManager* am = Attributes();
    if (!tree_ || !am) return;
    const char* category = am->GetAttributeCategory(type);
    const int c = am->GetAttributeCategoryIndex(type);
    // A type in a hidden category has no parent item to go under, so nothing is added.
    if (category && c >= 0 && (am->GetCategoryFlags(c) & kHidden)) return;
    // The engine gives a null category for a type without one, and the fixed label then leads to
    // the item of no category.
    CUIKTreeItem* parent = FindCategoryItemByLabel(category ? category : kNoCategoryLabel);
    if (!parent) return;
    // A new type without a parameter shows this placeholder, whereas RebuildTree leaves its cell
    // out.
    if (!(am->GetAttributeFlags(type) & kHidden)) AddAttributeItem(parent, type, "_No Parameter_");
    Redraw();
    tree_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void AttributeManagerView::OnAttributeUnregistered(int type) {
    QzAttributeManager* am = Attributes();
    if (!tree_ || !am) return;
    const char* category = am->GetAttributeCategory(type);
    CUIKTreeItem* parent = FindCategoryItemByLabel(category ? category : kNoCategoryLabel);
    for (int i = 0; parent && i < parent->childCount; ++i)
        if (ItemInt(parent->children[i]) == type) {
            // Deleting changes the child array being walked, so the method returns at once.
            tree_->DeleteItem(parent->children[i], TRUE);
            return;
        }
}

void AttributeManagerView::OnCategoryRemoved(const char* name) {
    // Does nothing when the name is null or the tree has no such label, for instance because the
    // item is already gone.
    if (CUIKTreeItem* item = FindCategoryItemByLabel(name)) tree_->DeleteItem(item, TRUE);
}

void AttributeManagerView::OnCategoryAdded(const char* name) {
    QzAttributeManager* am = Attributes();
    if (!tree_ || !am || !name) return;
    const int index = am->GetCategoryByName(name);
    // A hidden category gets no item, the same rule as in RebuildTree.
    if (index >= 0 && (am->GetCategoryFlags(index) & kHidden)) return;
    // The item starts without children; its types come in through OnAttributeRegistered or
    // Refresh.
    CUIKTreeItem* item = tree_->InsertItem(name, 0, tree_->GetRootItem());
    if (!item) return;
    tree_->SetItemData(item, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(index)));
    if (index >= 0 && (am->GetCategoryFlags(index) & kRenameable))
        tree_->SetItemFlags(item, item->flags | UIK_TREE_EDITABLE);
    tree_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void AttributeManagerView::OnCategoryRenamed(int index) {
    QzAttributeManager* am = Attributes();
    if (!tree_ || !am) return;
    // Looked up by index because the label may still be the old one. In the view that did the
    // rename CommitRename has already set the text, and setting it again changes nothing.
    if (CUIKTreeItem* item = FindCategoryItem(index)) item->text = am->GetCategoryName(index);
    tree_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void AttributeManagerView::OnAttributeRenamed(int type) {
    QzAttributeManager* am = Attributes();
    if (!tree_ || !am) return;
    // The type's category narrows the search to one branch; without an item for that category
    // nothing is renamed.
    CUIKTreeItem* category = FindCategoryItem(am->GetAttributeCategoryIndex(type));
    for (int i = 0; category && i < category->childCount; ++i) {
        CUIKTreeItem* item = category->children[i];
        if (ItemInt(item) != type) continue;
        const char* name = am->GetAttributeNameByType(type);
        item->text = name ? name : "";
        // The value list has a column with the attribute's name, so it is rebuilt when it shows
        // this type.
        if (tree_->IsItemSelected(item)) RebuildList();
    }
    tree_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void AttributeManagerView::OnClearAll() {
    if (list_) list_->DeleteAllRows(FALSE);
    RebuildTree();
    Redraw();
}

// ------------------------------------------------------------------ messages

LRESULT AttributeManagerView::HandleMessage(CUIKWindow*, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        LayoutControls();
        return 0;
    case CUIKWM_CLICK:
        DropManagerDrag();
        return 0;
    case WM_COMMAND:
        // The low word carries the id of the control or menu entry, so buttons and menu entries
        // share one path.
        OnCommand(LOWORD(wParam));
        return 0;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // The raw lParam goes along with the header because key notifications point to a larger
        // structure that starts with it.
        return hdr ? OnNotify(hdr, lParam) : 0;
    }
    default:
        return 0;
    }
}

// A button of the manager's bar is let up once its command ran; the menu
// entries of the same commands have nothing to let up.
void AttributeManagerView::OnCommand(UINT id) {
    auto uncheck = [&](UINT button) { ReleaseManagerButton(GetWindow(), button); };
    switch (id) {
    case kAddCategory:
        CreateAttributeOrCategory();
        uncheck(kAddCategory);
        break;
    case kCmdCreate:
        CreateAttributeOrCategory();
        break;
    case kCmdRename:
        RenameSelected();
        break;
    case kCmdDelete:
        DeleteSelected();
        break;
    case kCopyButton:
        CopyValues();
        uncheck(kCopyButton);
        break;
    case kCmdCopy:
        CopyValues();
        break;
    case kPasteButton:
        PasteValue();
        uncheck(kPasteButton);
        break;
    case kCmdPaste:
        PasteValue();
        break;
    case kCmdRemove:
        RemoveAttributeFromObjects();
        break;
    case kCloseButton:
        Close();
        break;
    default:
        break;
    }
}

LRESULT AttributeManagerView::OnNotify(const NMHDR* hdr, LPARAM lParam) {
    // The sender is told by its window handle and not by its control id, since kList and kSplit
    // are both 1001.
    const bool fromTree = tree_ && hdr->hwndFrom == tree_->GetSafeHwnd();
    const bool fromList = list_ && hdr->hwndFrom == list_->GetSafeHwnd();
    const bool fromSplit = split_ && hdr->hwndFrom == split_->GetSafeHwnd();
    switch (static_cast<int>(hdr->code)) {
    case 3:
        if (fromSplit) FitToSplitBar();
        return 0;
    case -15:
        // For this code lParam points to an NMKEY, which begins with the NMHDR and adds the
        // virtual key.
        if (fromTree) OnTreeKey(reinterpret_cast<NMKEY*>(lParam)->nVKey);
        if (fromList) OnListKey(reinterpret_cast<NMKEY*>(lParam)->nVKey);
        return 0;
    case -3:
        if (fromList) {
            int column = 0;
            // The cell to edit is found from the cursor's position, not from the notification's
            // data.
            CUIKListRow* row = ManagerRowUnderCursor(list_, &column);
            EditRowValue(row, column);
        }
        return 0;
    case -5:
        // The handles were compared above, so the shared id kList is unambiguous when passed on
        // here.
        if (fromTree || fromList) ShowContextMenu(fromTree ? kTree : kList);
        return 1;
    case -2:
        DropManagerDrag();
        return 0;
    case -411:
        if (fromTree) CommitTreeLabelEdit();
        return 0;
    case -402:
        if (fromTree) {
            RebuildList();
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

void AttributeManagerView::CommitTreeLabelEdit() {
    CUIKTreeItem* item = tree_->GetEditedItem();
    CUIKLabelEdit* edit = tree_->GetLabelEdit();
    // The text can be read only while the edit window still exists, so a missing edit drops the
    // rename.
    if (item && edit && edit->GetSafeHwnd()) {
        // The buffer starts zeroed and at most 511 characters are asked for, which leaves room for
        // the final zero. Empty text is passed on and dropped by CommitRename.
        char text[512] = {};
        edit->GetWindowText(text, 511);
        CommitRename(item, text);
    }
}
