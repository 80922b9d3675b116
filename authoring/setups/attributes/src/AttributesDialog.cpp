// The Attributes dialog: its tree and combos, the creation and deletion of
// categories and attribute types, and the adding of types to objects.
#include "setups/attributes/AttributesDialog.h"

#include <strings.h>

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <vector>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameterManager.h"
#include "host/GlobalHelpers.h"
#include "host/Notifications.h"
#include "setups/base/SetupAttributePage.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntityTreeCtrl.h"
#include "zelk_ids.h"

namespace {

constexpr QZ_CLASSID kClassBeObject = 19;
// A bit of the manager's flag words: a category or type carrying it is left out of the tree, and
// such a category is left out of the combo too.
constexpr std::uint32_t kHiddenAttribute = 4;
constexpr std::uint32_t kDeletable = 2;
// What the author creates here gets these flags: 3 & 2 is 2, so it can be deleted again, and 3 & 4
// is 0, so it is shown.
constexpr std::uint32_t kCreatedFlags = 3;
// Marks a tree item as a category. Type items hold their type index, which starts at 0, so all
// bits set cannot clash with one.
constexpr std::uintptr_t kCategoryData = static_cast<std::uintptr_t>(-1);
// The tree and the combo word the missing category differently. This text is also a key: creation
// looks the item up by it and deletion refuses it by it, so all three uses must share the
// constant.
constexpr const char* kNoCategoryItem = "-No Category-";
constexpr const char* kNoCategoryEntry = "_No_Category_";
constexpr const char* kNoParameterEntry = "_No Parameter_";

// Installs the dialog as what the setup views' attribute page opens.
struct RunnerInstaller {
    // Runs during static initialisation, so linking the dialog in is enough and no start-up call
    // is needed.
    RunnerInstaller() { SetAttributesDialogRunner(RunAttributesDialog); }
} gInstaller;

// One button's control id with its five pictures, in the order in which LoadBitmaps takes them.
struct PictureButton {
    int id;
    UINT bitmaps[5];
};
// The More button's pictures when it offers to widen the dialog.
constexpr UINT kMoreBitmaps[5] = {1229, 1230, 1220, 1220, 1229};
// The position of an entry is also the index of its button in buttons_, so a new entry needs a
// larger array in the class as well.
constexpr PictureButton kPictureButtons[] = {
    {IDC_ATTR_CLOSE, {933, 934, 930, 930, 933}},
    {IDC_ATTR_ADD_SELECTED, {1231, 1221, 1222, 1222, 1231}},
    {IDC_ATTR_MORE, {kMoreBitmaps[0], kMoreBitmaps[1], kMoreBitmaps[2], kMoreBitmaps[3], kMoreBitmaps[4]}},
    {IDC_ATTR_CREATE_CATEGORY, {1223, 1224, 1225, 1225, 1223}},
    {IDC_ATTR_CREATE_TYPE, {1223, 1224, 1225, 1225, 1223}},
};
// The More button's pictures when it offers to narrow the dialog again.
constexpr UINT kLessBitmaps[5] = {1226, 1227, 1228, 1228, 1226};

// Taking the array by reference to exactly five elements makes a table of another length a compile
// error. A button not yet bound to its window is passed over.
void LoadPictures(CUIKWinButton* button, const UINT (&bitmaps)[5]) {
    if (button && button->GetSafeHwnd())
        button->LoadBitmaps(bitmaps[0], bitmaps[1], bitmaps[2], bitmaps[3], bitmaps[4]);
}

// Null when the dialog has no such control, which the callers test. The wrapper may be one of
// MFC's temporary objects, so it is fetched anew for each use and not stored.
CComboBox* Combo(CWnd* dialog, int id) { return static_cast<CComboBox*>(dialog->GetDlgItem(id)); }

void Uncheck(CWnd* dialog, int id) {
    if (CWnd* b = dialog->GetDlgItem(id)) b->SendMessage(BM_SETCHECK, BST_UNCHECKED, 0);
}

}  // namespace

// A null object still opens the dialog, but with an empty list, so adding types then changes
// nothing.
void RunAttributesDialog(QzObject* object) {
    AttributesDialog dialog(nullptr);
    if (object) dialog.objects->InsertRear(object);
    dialog.DoModal();
}

AttributesDialog::AttributesDialog(CWnd* parent) : CDialog(IDD_ATTRIBUTES, parent) { objects = CreateQzObjectArray(); }

// The tree goes here in the body, before the members are destroyed, because it was given the
// address of images_. Its window is normally gone with the dialog's by now and is destroyed here
// just when one is left.
AttributesDialog::~AttributesDialog() {
    if (tree_) {
        if (tree_->GetSafeHwnd()) tree_->DestroyWindow();
        delete tree_;
    }
    if (objects) DeleteQzObjectArray(objects);
}

// Call it before DoModal: OnInitDialog reads both values. Setting expanded_ to 1 makes the first
// ToggleMore lay the dialog out wide instead of narrow.
void AttributesDialog::SetManagerMode(int on) {
    expanded_ = on;
    managerMode_ = on;
}

// A missing control and an empty one give the same empty string, which the creation methods treat
// as no name entered.
std::string AttributesDialog::ItemText(int id) {
    CWnd* item = GetDlgItem(id);
    if (!item) return std::string();
    CString text;
    item->GetWindowText(text);
    return std::string(static_cast<const char*>(text));
}

CUIKWinButton* AttributesDialog::GetButton(int id) {
    // Stops the build when the table and the array differ in length, since the loop below indexes
    // one by the other.
    static_assert(std::size(kPictureButtons) == std::extent_v<decltype(buttons_)>);
    for (std::size_t i = 0; i < std::size(kPictureButtons); ++i)
        if (kPictureButtons[i].id == id) return &buttons_[i];
    return nullptr;
}

// Binds each entry of buttons_ to its control. CDialog::OnInitDialog brings this about through
// UpdateData, and GetButton cannot return null here because the ids come from its own table.
void AttributesDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    for (const PictureButton& b : kPictureButtons) DDX_Control(dx, b.id, *GetButton(b.id));
}

BOOL AttributesDialog::OnInitDialog() {
    // Must come first: it runs the data exchange that gives the buttons their windows, and
    // LoadPictures does nothing for a button without one.
    CDialog::OnInitDialog();
    for (const PictureButton& b : kPictureButtons) LoadPictures(GetButton(b.id), b.bitmaps);
    for (int id : {IDC_ATTR_NEW_CATEGORY_LABEL, IDC_ATTR_NEW_TYPE_LABEL, IDC_ATTR_SELECT_LABEL})
        if (CWnd* w = GetDlgItem(id)) w->SetFont(GetUIFont(1));
    for (int id : {IDC_ATTR_CATEGORY_NAME, IDC_ATTR_TYPE_NAME, IDC_ATTR_CATEGORY, IDC_ATTR_PARAMETER_TYPE,
                   IDC_ATTR_PARAMETER_LABEL, IDC_ATTR_NAME_LABEL, IDC_ATTR_CATEGORY_LABEL})
        if (CWnd* w = GetDlgItem(id)) w->SetFont(GetUIFont(0));
    // The fallback position in client coordinates, used when the template has no placeholder for
    // the tree.
    RECT place{12, 24, 230, 164};
    if (CWnd* frame = GetDlgItem(IDC_ATTR_TREE_PLACE)) {
        frame->GetWindowRect(&place);
        ScreenToClient(&place);
    }
    tree_ = new CUIKEntityTreeCtrl;
    if (tree_->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, place, this, kAttributeTreeId)) {
        tree_->SetStyle(3);
        tree_->SetWindowText("Attributes");
        tree_->SetFont(GetUIFont(0), TRUE);
        tree_->SetColors(0xB0B0B0, 0x000000, 0xB0B0B0, 0xFFFFFF, 0x808080, 0xC8C8C8);
        if (images_.Create(11, 11, ILC_COLOR24 | ILC_MASK, 3, 0)) {
            // Images are numbered in the order they are added, so this order fixes which number
            // means which icon; one that fails to load would shift those after it down.
            for (UINT icon : {373u, 217u, 218u})
                if (HICON h = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(icon))) images_.Add(h);
            tree_->SetItemImageList(&images_);
        }
        tree_->SetIndent(18);
    }
    FillTree();
    FillCategoryCombo();
    FillParameterTypeCombo();
    if (managerMode_)
        for (int id : {IDC_ATTR_ADD_SELECTED, IDC_ATTR_MORE})
            if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
    // Applies the starting layout. It also flips expanded_, so it must run once here: a second
    // call would open the dialog in the other width.
    ToggleMore();
    RECT t{0, 0, 0, 0};
    if (tree_->GetSafeHwnd()) {
        tree_->GetWindowRect(&t);
        ScreenToClient(&t);
    }
    // More ends flush with the tree's right edge and Add Selected starts at its left, both 5
    // pixels below. For a tree at 12, 24, 230, 164 that puts More at x 185, y 169.
    if (CWnd* more = GetDlgItem(IDC_ATTR_MORE)) more->MoveWindow(t.right - 45, t.bottom + 5, 45, 17);
    if (CWnd* add = GetDlgItem(IDC_ATTR_ADD_SELECTED)) add->MoveWindow(t.left, t.bottom + 5, 104, 17);
    for (int id : {IDC_ATTR_CREATE_CATEGORY, IDC_ATTR_CREATE_TYPE})
        if (CWnd* b = GetDlgItem(id)) {
            RECT r;
            b->GetWindowRect(&r);
            ScreenToClient(&r);
            b->MoveWindow(r.left, r.top, 45, 17);
        }
    for (auto [editId, lineId] : {std::pair{IDC_ATTR_CATEGORY_NAME, IDC_ATTR_CATEGORY_LINE},
                                  std::pair{IDC_ATTR_TYPE_NAME, IDC_ATTR_TYPE_LINE}}) {
        CWnd* edit = GetDlgItem(editId);
        CWnd* line = GetDlgItem(lineId);
        if (!edit) continue;
        RECT r;
        edit->GetWindowRect(&r);
        ScreenToClient(&r);
        // The edit is cut to 15 pixels and its underline drawn one pixel beneath it: with a top of
        // 40 the edit covers rows 40 to 54 and the line is row 56.
        edit->MoveWindow(r.left, r.top, r.right - r.left, 15);
        if (line) line->MoveWindow(r.left, r.top + 16, r.right - r.left, 1);
    }
    if (CWnd* sep = GetDlgItem(IDC_ATTR_SEPARATOR)) {
        RECT r;
        sep->GetWindowRect(&r);
        ScreenToClient(&r);
        sep->MoveWindow(r.left, r.top, 1, r.bottom - r.top);
    }
    return TRUE;
}

// Rebuilds the tree from the manager: a top-level item for each visible category and under it the
// visible types whose category index matches. Types of a hidden category do not appear, since
// their category is skipped whole.
void AttributesDialog::FillTree() {
    QzAttributeManager* manager = QzGetAttributeManager();
    if (!tree_ || !tree_->GetSafeHwnd() || !manager) return;
    tree_->DeleteAllItems(FALSE);
    // Starts at -1, the index the manager gives for a type without a category, so those types get
    // a group of their own through the same loop.
    for (int c = -1; c < manager->GetCategoriesCount(); ++c) {
        if (c >= 0 && (!manager->IsCategoryIndexValid(c) || (manager->GetCategoryFlags(c) & kHiddenAttribute)))
            continue;
        const char* name = c < 0 ? kNoCategoryItem : manager->GetCategoryName(c);
        CUIKTreeItem* category = tree_->InsertItem(name ? name : "", 0, tree_->GetRootItem());
        tree_->SetItemData(category, kCategoryData);
        for (int t = 0; t < manager->GetAttributeCount(); ++t) {
            if (!manager->IsAttributeIndexValid(t) || manager->GetAttributeCategoryIndex(t) != c ||
                (manager->GetAttributeFlags(t) & kHiddenAttribute))
                continue;
            const char* typeName = manager->GetAttributeNameByType(t);
            CUIKTreeItem* item = tree_->InsertItem(typeName ? typeName : "", 1, category);
            tree_->SetItemData(item, static_cast<std::uintptr_t>(t));
        }
    }
    tree_->SortChildren(tree_->GetRootItem(), TRUE);
}

void AttributesDialog::FillCategoryCombo() {
    QzAttributeManager* manager = QzGetAttributeManager();
    CComboBox* combo = Combo(this, IDC_ATTR_CATEGORY);
    if (!combo || !manager) return;
    combo->ResetContent();
    for (int c = 0; c < manager->GetCategoriesCount(); ++c)
        if (manager->IsCategoryIndexValid(c) && !(manager->GetCategoryFlags(c) & kHiddenAttribute))
            if (const char* name = manager->GetCategoryName(c)) combo->AddString(name);
    // Inserted after the sorted names, because InsertString puts it at index 0 whatever the
    // combo's sorting. Its data of -1 is how OnCreateAttributeType tells it from a real category.
    combo->SetItemData(combo->InsertString(0, kNoCategoryEntry), static_cast<DWORD_PTR>(-1));
    combo->SetCurSel(0);
}

void AttributesDialog::FillParameterTypeCombo() {
    QzParameterManager* parameters = QzGetParameterManager();
    CComboBox* combo = Combo(this, IDC_ATTR_PARAMETER_TYPE);
    if (!combo || !parameters) return;
    combo->ResetContent();
    for (int t = 0; t < parameters->GetParameterTypesCount(); ++t) {
        QZ_PARAMETER_TYPE* description = parameters->GetParameterTypeDescription(t);
        if (!description || !parameters->IsParameterTypeToBeShown(t)) continue;
        const int index = combo->AddString(description->TypeName);
        // The entry keeps a pointer to the manager's own description, from which
        // OnCreateAttributeType later reads the GUID. It is borrowed, so it must stay valid while
        // the combo holds it.
        combo->SetItemDataPtr(index, description);
    }
    // Null data stands for no parameter and leaves the new type's GUID at zero.
    combo->SetItemData(combo->InsertString(0, kNoParameterEntry), 0);
    combo->SetCurSel(0);
}

// Ties Close to the bottom right corner, so it must run after each change of the dialog's size. In
// a client area of 300 x 200 it covers 217, 175 to 280, 198: its right edge lines up with the
// painted frame, and it lies below it.
void AttributesDialog::PlaceClose() {
    CWnd* close = GetDlgItem(IDC_ATTR_CLOSE);
    if (!close) return;
    RECT c;
    GetClientRect(&c);
    close->MoveWindow(c.right - 83, c.bottom - 25, 63, 23);
}

// On entry expanded_ says which layout to apply, and on leaving it holds the opposite, for the
// next click. From 0 the first call gives the narrow dialog with "More >>" and leaves 1; the next
// gives the wide one with "<< Less" and leaves 0.
void AttributesDialog::ToggleMore() {
    CWnd* frame = GetDlgItem(expanded_ ? IDC_ATTR_WIDE : IDC_ATTR_NARROW);
    if (CWnd* more = GetDlgItem(IDC_ATTR_MORE)) {
        more->SetWindowText(expanded_ ? "<< Less " : "More >>");
        LoadPictures(GetButton(IDC_ATTR_MORE), expanded_ ? kLessBitmaps : kMoreBitmaps);
        more->SendMessage(BM_SETCHECK, BST_UNCHECKED, 0);
    }
    RECT w;
    GetWindowRect(&w);
    // The width comes from an outline control in the template, one for each layout; the height
    // stays as it is.
    if (frame) {
        RECT f;
        frame->GetWindowRect(&f);
        w.right = w.left + (f.right - f.left);
        SetWindowPos(nullptr, 0, 0, w.right - w.left, w.bottom - w.top, SWP_NOMOVE | SWP_NOZORDER);
    }
    PlaceClose();
    // The background frame is painted from the client size, so a change of width needs a full
    // erase and repaint.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE);
    expanded_ = !expanded_;
    // Kept on the screen: moved left or up by what passes its edges.
    GetWindowRect(&w);
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    int x = w.left, y = w.top;
    // With a screen 1920 wide, a window from 1800 to 2100 passes the edge by 180 and moves to
    // 1620. A window larger than the screen would get a negative position; the tests for zero then
    // keep its top left corner in view.
    if (w.right > sw) x -= w.right - sw;
    if (w.bottom > sh) y -= w.bottom - sh;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

// Looks at the root's direct children alone, so a type with the same name is not found. The
// comparison is case-sensitive, unlike the check for used names in OnCreateCategory.
CUIKTreeItem* AttributesDialog::FindCategoryItem(const char* name) {
    CUIKTreeItem* root = tree_ ? tree_->GetRootItem() : nullptr;
    for (int i = 0; root && name && i < root->childCount; ++i)
        if (std::string(static_cast<const char*>(root->children[i]->text)) == name) return root->children[i];
    return nullptr;
}

void AttributesDialog::OnCreateAttributeType() {
    // Done before any test, so that the button is released on each early return as well.
    Uncheck(this, IDC_ATTR_CREATE_TYPE);
    QzAttributeManager* manager = QzGetAttributeManager();
    const std::string name = ItemText(IDC_ATTR_TYPE_NAME);
    if (name.empty() || !manager) return;
    if (manager->GetAttributeTypeByName(name.c_str()) != -1) {
        PrintStatus("This name is already used by another attribute type,\n please choose another name", 1);
        return;
    }
    // Stays zero, meaning no parameter, unless the chosen entry carries a description.
    QzGUID guid{0, 0};
    if (CComboBox* parameters = Combo(this, IDC_ATTR_PARAMETER_TYPE)) {
        const int sel = parameters->GetCurSel();
        if (sel >= 0)
            if (auto* d = static_cast<QZ_PARAMETER_TYPE*>(parameters->GetItemDataPtr(sel))) guid = d->Guid;
    }
    const int type = manager->RegisterNewAttributeType(name.c_str(), guid, kClassBeObject, kCreatedFlags);
    if (type < 0) return;
    // The composition carries its attribute types and categories.
    SetLevelModified(1);
    std::string category;
    CComboBox* categories = Combo(this, IDC_ATTR_CATEGORY);
    const int sel = categories ? categories->GetCurSel() : -1;
    // With no selection, or with the no-category entry, category stays empty and the type is left
    // without one; the tree item is then looked up under kNoCategoryItem.
    if (sel >= 0 && categories->GetItemData(sel) != static_cast<DWORD_PTR>(-1)) {
        CString text;
        categories->GetLBText(sel, text);
        category = static_cast<const char*>(text);
        manager->SetAttributeCategory(type, category.c_str());
    }
    CUIKTreeItem* item = FindCategoryItem(category.empty() ? kNoCategoryItem : category.c_str());
    if (!item || !tree_) return;
    tree_->SetItemData(tree_->InsertItem(name.c_str(), 1, item), static_cast<std::uintptr_t>(type));
    // The type index itself travels in the pointer argument; it is not an address, and a listener
    // must cast it back.
    SendUINotification(UINotify::AttributeTypeAdded, nullptr,
                       reinterpret_cast<void*>(static_cast<std::intptr_t>(type)));
    tree_->SortChildren(item, FALSE);
    tree_->Invalidate();
}

// Checks the name against the combo's entries, which include the no-category one, then adds it to
// the manager, the combo and the tree, so that neither has to be refilled.
void AttributesDialog::OnCreateCategory() {
    Uncheck(this, IDC_ATTR_CREATE_CATEGORY);
    QzAttributeManager* manager = QzGetAttributeManager();
    const std::string name = ItemText(IDC_ATTR_CATEGORY_NAME);
    if (name.empty()) {
        PrintStatus("Please specify a name", 1);
        return;
    }
    CComboBox* combo = Combo(this, IDC_ATTR_CATEGORY);
    for (int i = 0; combo && i < combo->GetCount(); ++i) {
        CString text;
        combo->GetLBText(i, text);
        if (strcasecmp(static_cast<const char*>(text), name.c_str()) == 0) {
            PrintStatus("This name is already used", 1);
            return;
        }
    }
    if (!manager) return;
    manager->AddCategory(name.c_str(), kCreatedFlags);
    SetLevelModified(1);
    // AddString returns where the name landed, so the new category is selected at once, ready for
    // the next type to be created.
    if (combo) combo->SetCurSel(combo->AddString(name.c_str()));
    if (tree_) {
        tree_->SetItemData(tree_->InsertItem(name.c_str(), 0, tree_->GetRootItem()), kCategoryData);
        tree_->SortChildren(tree_->GetRootItem(), TRUE);
        tree_->Invalidate();
    }
    // The pointer is to a local string and is good for the length of this call; a listener that
    // keeps the name must copy it.
    SendUINotification(UINotify::AttributeCategoryAdded, nullptr, const_cast<char*>(name.c_str()));
}

void AttributesDialog::AddAttributeToObjects(int type) {
    if (!objects) return;
    // The walk uses the array's own cursor, so nothing called inside the loop may walk the same
    // array.
    for (objects->Reset(); !objects->EndOfList(); objects->Next()) {
        QzObject* o = objects->GetData();
        // The class test is what makes the cast below valid; null entries and objects of other
        // classes are passed over.
        if (!o || !QzIsChildClassOf(o, kClassBeObject)) continue;
        auto* b = static_cast<QzBeObject*>(o);
        // Keeps the object's present value from being set again and makes repeated adding
        // harmless, as when a category and one of its types are both selected. Such objects cause
        // no refresh and do not mark the level modified.
        if (QzObjectAttributes::HasAttribute(b, type)) continue;
        QzObjectAttributes::SetAttribute(b, type);
        SendUINotification(UINotify::SetupRefresh, nullptr, o);
        SetLevelModified(1);
    }
}

void AttributesDialog::OnAddSelected() {
    Uncheck(this, IDC_ATTR_ADD_SELECTED);
    if (!tree_) return;
    const std::vector<CUIKTreeItem*> selection = tree_->GetSelection();
    for (CUIKTreeItem* item : selection) {
        if (item->data != kCategoryData) {
            AddAttributeToObjects(static_cast<int>(item->data));
            continue;
        }
        // A selected category stands for the types listed under it, so hidden ones are not added;
        // an empty category adds nothing.
        for (int i = 0; i < item->childCount; ++i) AddAttributeToObjects(static_cast<int>(item->children[i]->data));
    }
    Render3DViews();
}

// The marker test is needed beside the child count: an empty category has no children either, and
// its data would be taken for type -1.
void AttributesDialog::OnTreeDoubleClick(CUIKTreeItem* item) {
    if (!item || item->childCount > 0 || item->data == kCategoryData) return;
    AddAttributeToObjects(static_cast<int>(item->data));
    Render3DViews();
}

// Virtual, so a derived class can answer without a message box. Closing the box or cancelling
// counts as a refusal.
bool AttributesDialog::Confirm(const char* text, const char* title) {
    return ::MessageBox(m_hWnd, text, title, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

void AttributesDialog::DeleteSelectedItems() {
    QzAttributeManager* manager = QzGetAttributeManager();
    if (!tree_ || !manager || tree_->GetSelectedCount() == 0) return;
    // Deleting a category takes its selected types out of the selection:
    // the walk goes over a copy, and skips the items already deleted, known
    // by address alone (collected before they go).
    const std::vector<CUIKTreeItem*> selection = tree_->GetSelection();
    std::vector<CUIKTreeItem*> gone;
    // A lambda cannot name itself, so it receives itself as an argument in order to recurse. If a
    // category with two types is deleted, three addresses are recorded, and either type met later
    // in the selection is skipped.
    auto collect = [&gone](CUIKTreeItem* item, auto& self) -> void {
        gone.push_back(item);
        for (int i = 0; i < item->childCount; ++i) self(item->children[i], self);
    };
    auto removed = [&gone](CUIKTreeItem* item) { return std::find(gone.begin(), gone.end(), item) != gone.end(); };
    for (CUIKTreeItem* item : selection) {
        if (removed(item)) continue;
        const std::string name(static_cast<const char*>(item->text));
        if (item->data == kCategoryData) {
            // The no-category group is a row of the tree and not a category of the manager, so it
            // is refused by name before any flags are asked for.
            if (name == kNoCategoryItem || !(manager->GetCategoryFlags(name.c_str()) & kDeletable)) {
                PrintStatus("This attribut category cannot be deleted.", 1);
                continue;
            }
            // Each item is confirmed by itself; a refusal skips that item and the walk goes on
            // with the next.
            if (!Confirm("It will move every attributes to -No Category- ", "Delete Category")) continue;
            manager->RemoveCategory(name.c_str());
            SendUINotification(UINotify::AttributeCategoryDeleted, nullptr, const_cast<char*>(name.c_str()));
            collect(item, collect);
            tree_->DeleteItem(item, TRUE);
        } else {
            const int type = static_cast<int>(item->data);
            if (!(manager->GetAttributeFlags(type) & kDeletable)) {
                PrintStatus("This attribut cannot be deleted.", 1);
                continue;
            }
            if (!Confirm("It will remove this attributes from all objects ", "Delete Attribute Type")) continue;
            collect(item, collect);
            tree_->DeleteItem(item, TRUE);
            // Sent while the type is still registered, so listeners can still look it up by its
            // index; unregistering comes last for that reason.
            SendUINotification(UINotify::AttributeTypeDeleted, nullptr,
                               reinterpret_cast<void*>(static_cast<std::intptr_t>(type)));
            manager->UnRegisterAttribute(type);
        }
    }
}

BOOL AttributesDialog::PreTranslateMessage(MSG* msg) {
    // Enter goes to the control it is meant for, never to a default button.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        ::TranslateMessage(msg);
        ::DispatchMessage(msg);
        // Reports the key as handled, which keeps it from the base class, where dialog processing
        // would turn Enter into a command.
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// Ids not listed go to the base class, among them the IDCANCEL that Escape produces, which ends
// the dialog.
BOOL AttributesDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case IDC_ATTR_CLOSE:
        EndDialog(0);
        return TRUE;
    case IDC_ATTR_MORE:
        ToggleMore();
        return TRUE;
    case IDC_ATTR_CREATE_TYPE:
        OnCreateAttributeType();
        return TRUE;
    case IDC_ATTR_CREATE_CATEGORY:
        OnCreateCategory();
        return TRUE;
    case IDC_ATTR_ADD_SELECTED:
        OnAddSelected();
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

BOOL AttributesDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (!nm || nm->idFrom != kAttributeTreeId || !tree_) return CDialog::OnNotify(wParam, lParam, result);
    // Notification codes are negative numbers held in an unsigned field; casting both sides to int
    // lets them match as case labels.
    switch (static_cast<int>(nm->code)) {
    case static_cast<int>(TVN_BEGINLABELEDITA):
    case static_cast<int>(TVN_ENDLABELEDITA):
        // By the common tree control's convention a nonzero answer to the begin notification
        // refuses the edit, so names are not changed in place.
        if (result) *result = 1;
        return TRUE;
    case static_cast<int>(NM_DBLCLK):
        OnTreeDoubleClick(tree_->GetLastSelectedItem());
        return TRUE;
    case static_cast<int>(NM_KEYDOWN):
        if (reinterpret_cast<NMKEY*>(lParam)->nVKey == VK_DELETE) DeleteSelectedItems();
        return TRUE;
    default:
        return CDialog::OnNotify(wParam, lParam, result);
    }
}

// Paints the whole background and returns TRUE so that no default erasing follows. The frame
// leaves 20 pixels at the sides and top and 30 at the bottom, where Close stands.
BOOL AttributesDialog::OnEraseBkgnd(CDC* dc) {
    RECT c;
    GetClientRect(&c);
    dc->FillSolidRect(&c, GetUIColor(3));
    RECT frame{c.left + 20, c.top + 20, c.right - 20, c.bottom - 30};
    if (CBrush* black = GetUIBrush(0x000000)) dc->FrameRect(&frame, black);
    // Shrunk by the one pixel that FrameRect draws, so the fill does not cover the black line.
    RECT inside{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
    dc->FillSolidRect(&inside, GetUIColor(1));
    return TRUE;
}

// The base class is called for its effects on the context and its brush is dropped. Text
// background and returned brush share one grey, so that no differing boxes show behind the
// letters.
HBRUSH AttributesDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    CDialog::OnCtlColor(dc, wnd, ctlColor);
    dc->SetBkColor(0xC8C8C8);
    dc->SetTextColor(0x000000);
    CBrush* brush = GetUIBrush(0xC8C8C8);
    return brush ? static_cast<HBRUSH>(brush->GetSafeHandle()) : nullptr;
}
