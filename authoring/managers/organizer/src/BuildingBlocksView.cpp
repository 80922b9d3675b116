// The catalogue of building blocks: categories as a two-level tree, the
// blocks of the selected category as a list, help pages and block drags.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "sys/files.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectArray.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"
#include "OrganizerPanes.h"
#include "managers/common/ManagerViews.h"
#include "managers/organizer/Organizer.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKWindow.h"

namespace {

constexpr std::size_t kCategoryPartMax = 511;

// List rows store object ids instead of pointers, so a row can outlast its declaration: the id is
// looked up at each use and gives null when the object is gone. The class test comes before the
// cast because the id could by then name an object of another class.
QzObjectDeclaration* DeclarationOf(LPARAM id) {
    QzObject* o = QzGetObject(static_cast<QZ_ID>(id));
    return o && o->GetClassID() == QZCID_OBJECTDECLARATION ? static_cast<QzObjectDeclaration*>(o) : nullptr;
}

int CaseCompare(const char* a, const char* b) { return ::strcasecmp(a, b); }

// Byte-wise, case-sensitive: -1, 0 or 1; a missing text first.
int CompareTexts(const char* a, const char* b) {
    // With a null `a` and a real `b` this gives 0 - 1 = -1; two nulls give 0, which keeps the
    // order consistent for sorting.
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    const int c = std::strcmp(a, b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The version is packed into one number, the part before the dot in the high 16 bits and the part
// after it in the low 16. 0x00010002 becomes "1.2".
std::string VersionText(QzObjectDeclaration* d) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d", static_cast<int>(d->GetVersion() >> 16),
                  static_cast<int>(d->GetVersion() & 0xFFFF));
    return text;
}

}  // namespace

// No control exists after construction; InitializeView creates them once the window is there.
BuildingBlocksView::BuildingBlocksView(CUIKEditor* organizer, CUIKWindow* window, unsigned)
    : ManagerView(organizer, window, kBuildingBlocksViewClassId, kBuildingBlocksViewName) {}

// The controls go before the data they refer to: the list draws from icons_, and the tree items
// hold raw pointers to the category arrays.
BuildingBlocksView::~BuildingBlocksView() {
    DestroyManagerControl(list_);
    DestroyManagerControl(tree_);
    delete icons_;
    ClearCatalogue();
}

// Tree items keep the addresses of these arrays as their data, so the tree must already be empty
// or destroyed when this runs.
void BuildingBlocksView::ClearCatalogue() {
    for (QzObjectArray* a : categories_) DeleteQzObjectArray(a);
    categories_.clear();
}

int BuildingBlocksView::InitializeView() {
    CUIKWindow* w = GetWindow();
    // A non-null tree_ marks the view as initialized, so a repeated call does not create a second
    // set of controls. Having no window yet also returns 0, so the result does not tell the cases
    // apart.
    if (!w || !w->GetWnd() || tree_) return 0;
    CWnd* wnd = w->GetWnd();
    treeWidth_ = 150;
    RECT c{0, 0, 0, 0};
    wnd->GetClientRect(&c);
    AddOrganizerStrip(w, c);
    CreateOrganizerPanes(wnd, c, treeWidth_, LVS_REPORT | LVS_SHOWSELALWAYS,
                         LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP, &tree_, &list_);
    InsertOrganizerColumns(list_, {{"Behavior Name", 125, LVCFMT_LEFT},
                                   {"Applies to", 60, LVCFMT_LEFT},
                                   {"T", 20, LVCFMT_CENTER},
                                   {"Description", 250, LVCFMT_LEFT},
                                   {"Version", 30, LVCFMT_CENTER},
                                   {"Author", 100, LVCFMT_LEFT}});
    icons_ = new CImageList;
    icons_->Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 10);
    // The list refers to this same image list from here on, so FillBlockList can swap its contents
    // without setting it again.
    list_->SetImageList(icons_, LVSIL_SMALL);
    // This fills only the tree. The list gets its rows when a selection change in the tree reaches
    // HandleMessage.
    BuildCatalogue();
    return 0;
}

void BuildingBlocksView::LayoutControls() {
    CUIKWindow* w = GetWindow();
    if (!w || !w->GetWnd()) return;
    LayoutOrganizerPanes(w, tree_, list_, treeWidth_);
    Redraw();
}

// Only the first slash separates: "A/B/C" gives "A" and "B/C", while "A" gives "A" and an empty
// sub. A null category counts as empty text, and either output may be null if the caller does not
// need it.
void BuildingBlocksView::SplitCategory(const char* category, std::string* main, std::string* sub) {
    std::string text = category ? category : "";
    const std::size_t slash = text.find('/');
    std::string m = slash == std::string::npos ? text : text.substr(0, slash);
    std::string s = slash == std::string::npos ? std::string() : text.substr(slash + 1);
    if (m.size() > kCategoryPartMax) m.resize(kCategoryPartMax);
    if (s.size() > kCategoryPartMax) s.resize(kCategoryPartMax);
    if (main) *main = m;
    if (sub) *sub = s;
}

// The arguments point to array elements that are themselves pointers, as qsort passes them, hence
// the double indirection. Null declarations come first, then the order is by whole category text
// and by name, both ignoring case.
int BuildingBlocksView::CompareDeclarations(const void* first, const void* second) {
    auto* a = *static_cast<QzObjectDeclaration* const*>(first);
    auto* b = *static_cast<QzObjectDeclaration* const*>(second);
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    const char* ca = a->GetCategory();
    const char* cb = b->GetCategory();
    if (ca && cb) {
        if (int c = CaseCompare(ca, cb)) return c;
    } else if (ca || cb) {
        // Declarations without a category sort ahead of those with one, which puts them at the
        // front of the catalogue.
        return ca ? 1 : -1;
    }
    const char* na = a->GetName();
    const char* nb = b->GetName();
    if (!na || !nb) return (na ? 1 : 0) - (nb ? 1 : 0);
    return CaseCompare(na, nb);
}

void BuildingBlocksView::BuildCatalogue() {
    // The tree is emptied before ClearCatalogue frees the arrays its items point to.
    if (tree_) tree_->DeleteAllItems();
    if (list_) list_->DeleteAllItems();
    ClearCatalogue();
    const int count = QzGetPrototypeDeclarationCount();
    if (count < 1 || !tree_) return;
    std::vector<QzObjectDeclaration*> all;
    for (int i = 0; i < count; ++i) all.push_back(QzGetPrototypeDeclaration(i));
    // The three-way result is turned into the "less than" that the sort needs, and the addresses
    // of the two pointers are passed because CompareDeclarations expects pointers to elements.
    // Declarations that compare equal keep their prototype index order.
    std::stable_sort(all.begin(), all.end(),
                     [](QzObjectDeclaration* a, QzObjectDeclaration* b) { return CompareDeclarations(&a, &b) < 0; });
    std::string previousMain, previousSub;
    bool first = true;
    HTREEITEM mainItem = nullptr;
    QzObjectArray* mainArray = nullptr;
    QzObjectArray* subArray = nullptr;
    // One pass over the sorted declarations builds both levels: a change of main or sub text
    // against the previous declaration opens a new tree item. For "A/X", "A/X", "B/X" it creates A
    // with X, reuses that X, then creates B with an X of its own.
    for (QzObjectDeclaration* d : all) {
        if (!d) continue;
        std::string main = "No Category", sub;
        if (d->GetCategory()) SplitCategory(d->GetCategory(), &main, &sub);
        bool newMain = false;
        // previousMain starts empty, so a first category with an empty main part, such as "/X",
        // would look unchanged and leave mainArray null. The flag forces an array for the first
        // declaration.
        if (first || CaseCompare(main.c_str(), previousMain.c_str()) != 0) {
            first = false;
            mainArray = CreateQzObjectArray();
            categories_.push_back(mainArray);
            // The item's data is the array itself, which the selection handler passes to
            // FillBlockList; categories_ keeps ownership.
            mainItem = tree_->InsertItem(TVIF_TEXT | TVIF_PARAM, main.c_str(), 0, 0, 0, 0,
                                         reinterpret_cast<LPARAM>(mainArray), TVI_ROOT, TVI_LAST);
            previousMain = main;
            previousSub.clear();
            subArray = nullptr;
            newMain = true;
        }
        // newMain forces this step even when the sub text is the same as before, since a sub item
        // belongs to one main item.
        if (newMain || CaseCompare(sub.c_str(), previousSub.c_str()) != 0) {
            if (!sub.empty()) {
                subArray = CreateQzObjectArray();
                categories_.push_back(subArray);
                tree_->InsertItem(TVIF_TEXT | TVIF_PARAM, sub.c_str(), 0, 0, 0, 0, reinterpret_cast<LPARAM>(subArray),
                                  mainItem, TVI_LAST);
                previousSub = sub;
            } else {
                // Blocks without a sub part go straight into the main array. Selecting a main item
                // therefore lists just these, not the blocks of its sub items.
                subArray = nullptr;
            }
        }
        (subArray ? subArray : mainArray)->InsertRear(d);
    }
}

// A null array leaves the list empty. Drawing is switched off during the fill so that the rows do
// not repaint one by one.
void BuildingBlocksView::FillBlockList(QzObjectArray* blocks) {
    if (!list_) return;
    list_->SetRedraw(FALSE);
    list_->DeleteAllItems();
    if (icons_) {
        // -1 removes all images, so icons do not pile up from one fill to the next and the icon
        // added below can take index 0, the image index given to each row.
        icons_->Remove(-1);
        if (CUIKGDIManager* gdi = GetHost()->GetGDIManager()) gdi->AddModuleIconOrDefault(*icons_, 538, 16);
    }
    for (int i = 0; blocks && i < blocks->GetCount(); ++i) {
        auto* d = static_cast<QzObjectDeclaration*>(blocks->PositionFind(i));
        if (!d) continue;
        // Behavior modules carry no icon resources here: every block shows
        // the view's icon.
        const int at = list_->InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, list_->GetItemCount(),
                                         d->GetName() ? d->GetName() : "", 0, 0, 0, static_cast<LPARAM>(d->GetID()));
        // Without a row there is no index to set the other columns on.
        if (at < 0) continue;
        if (d->GetCompatibleClassId() != 0)
            if (const char* cls = QzClassIDToString(d->GetCompatibleClassId())) list_->SetItemText(at, 1, cls);
        // The targetable flag is read from the prototype, not the declaration, so the column stays
        // blank when no prototype is found for the GUID.
        if (QzBehaviorPrototype* proto = QzGetPrototypeFromGuid(d->GetGuid()))
            if (proto->GetBehaviorFlags() & QZBEHAVIOR_TARGETABLE) list_->SetItemText(at, 2, "T");
        if (d->GetDescription()) list_->SetItemText(at, 3, d->GetDescription());
        list_->SetItemText(at, 4, VersionText(d).c_str());
        if (d->GetAuthorName()) list_->SetItemText(at, 5, d->GetAuthorName());
    }
    // The last chosen column also orders the newly selected category; until a header is clicked
    // that is column 0, the name.
    list_->SortItems(&BuildingBlocksView::CompareBlocks, static_cast<DWORD_PTR>(sortKey_));
    list_->SetRedraw(TRUE);
    list_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // Autosizing measures the texts present, so it has to follow the fill.
    list_->SetColumnWidth(0, LVSCW_AUTOSIZE);
}

int CALLBACK BuildingBlocksView::CompareBlocks(LPARAM firstId, LPARAM secondId, LPARAM key) {
    QzObjectDeclaration* a = DeclarationOf(firstId);
    QzObjectDeclaration* b = DeclarationOf(secondId);
    // A block whose declaration is gone comes first.
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    // The key is a column index. Column 2, the "T" mark, has no case, so its rows compare as
    // equal.
    switch (key) {
    case 0:
        return CompareTexts(a->GetName(), b->GetName());
    case 1:
        return CompareTexts(QzClassIDToString(a->GetCompatibleClassId()), QzClassIDToString(b->GetCompatibleClassId()));
    case 3:
        return CompareTexts(a->GetDescription(), b->GetDescription());
    case 4:
        return CompareTexts(VersionText(a).c_str(), VersionText(b).c_str());
    case 5:
        return CompareTexts(a->GetAuthorName(), b->GetAuthorName());
    default:
        return 0;
    }
}

// The accepted range matches the six columns made in InitializeView. The key is stored so that
// later fills use it too; clicking the same header again sorts the same way, without reversing.
void BuildingBlocksView::SortByColumn(int column) {
    if (column < 0 || column > 5 || !list_) return;
    sortKey_ = column;
    list_->SortItems(&BuildingBlocksView::CompareBlocks, static_cast<DWORD_PTR>(sortKey_));
}

// A name "X" leads to "X.html" in the Behaviors folder of the documentation, or to nodoc.html when
// that file does not exist. The returned path is the page really shown; a null name shows nothing
// and returns an empty string.
std::string BuildingBlocksView::OpenHelpPage(const char* name) {
    if (!name) return {};
    const std::string folder = std::string(GetHost()->GetApplicationDirectory()) + "/" +
                               std::string(GetHost()->GetDocumentationDirectory()) + "/Behaviors/";
    std::string page = folder + name + ".html";
    if (!zsys::FileExists(page.c_str())) page = folder + "nodoc.html";
    ShowReferencePage(this, page);
    return page;
}

// The drag carries the whole selection, so the row it started on is not used. Rows whose
// declaration is gone are left out.
int BuildingBlocksView::BeginDragBlocks(int) {
    if (!list_) return 0;
    auto* set = new CUIKEntitySet;
    list_->SetFocus();
    if (list_->GetSelectedCount() == 0) {
        set->Release();
        return 0;
    }
    int first = -1;
    for (int i = list_->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list_->GetNextItem(i, LVNI_SELECTED)) {
        QzObjectDeclaration* d = DeclarationOf(static_cast<LPARAM>(list_->GetItemData(i)));
        if (!d) continue;
        // Remembers the topmost selected row that still has a declaration, which is handed to the
        // drag along with the set.
        if (first < 0) first = i;
        auto* entity = new CUIKEntity;
        entity->SetQzObject(d);
        entity->SetQzClassID(QZCID_OBJECTDECLARATION);
        // A nonzero result means the set did not take the entity, so it is released here.
        if (set->AddEntity(entity) != 0) entity->Release();
    }
    BeginOrganizerDrag(this, list_, set, first);
    return 0;
}

LRESULT BuildingBlocksView::HandleMessage(CUIKWindow*, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        LayoutControls();
        return 0;
    case CUIKWM_CLICK:
        DropManagerDrag();
        return 0;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (!hdr) return 0;
        if (tree_ && hdr->hwndFrom == tree_->GetSafeHwnd()) {
            if (hdr->code == TVN_SELCHANGED) {
                // The new item is null when the selection is cleared, and the null array passed on
                // then empties the list.
                HTREEITEM item = reinterpret_cast<NMTREEVIEW*>(lParam)->itemNew.hItem;
                FillBlockList(item ? reinterpret_cast<QzObjectArray*>(tree_->GetItemData(item)) : nullptr);
            } else if (hdr->code == NM_DBLCLK) {
                // The double-click notification carries no position, so the cursor is mapped into
                // the tree to find the item. A click beside the items opens nothing; a sub item
                // looks up its own text, without the main category in front.
                POINT p;
                ::GetCursorPos(&p);
                tree_->ScreenToClient(&p);
                if (HTREEITEM item = tree_->HitTest(CPoint(p.x, p.y)))
                    OpenHelpPage(static_cast<const char*>(tree_->GetItemText(item)));
            }
            return 0;
        }
        if (!list_ || hdr->hwndFrom != list_->GetSafeHwnd()) return 0;
        if (hdr->code == LVN_COLUMNCLICK) {
            SortByColumn(reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem);
        } else if (hdr->code == LVN_BEGINDRAG) {
            BeginDragBlocks(reinterpret_cast<NMLISTVIEW*>(lParam)->iItem);
        } else if (hdr->code == NM_DBLCLK) {
            // The row comes from the cursor here as well, and its declaration is looked up again
            // because it may have gone since the list was filled.
            const int item = OrganizerListItemUnderCursor(list_);
            if (item >= 0)
                if (QzObjectDeclaration* d = DeclarationOf(static_cast<LPARAM>(list_->GetItemData(item))))
                    OpenHelpPage(d->GetName());
        }
        return 0;
    }
    default:
        return 0;
    }
}
