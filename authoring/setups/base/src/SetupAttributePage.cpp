// The attribute page of the setup views: building, filling and syncing the
// list, its keys (delete, copy, paste), the value texts and the sorting.
#include "setups/base/SetupAttributePage.h"

#include <strings.h>

#include <cstring>
#include <map>
#include <vector>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzParameter.h"
#include "host/GlobalHelpers.h"
#include "host/Notifications.h"
#include "setups/base/SetupEditor.h"
#include "setups/base/SetupItems.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKWindow.h"

namespace {

constexpr QZ_CLASSID kClassParameterOut = 3;
constexpr QZ_CLASSID kClassParameterLocal = 45;
// Both comparers test this flag before any text, so a flagged row keeps its place whatever its
// name or category.
constexpr std::uint32_t kRowLast = 0x100;
constexpr std::uint32_t kCategoryCellFlags = 0x502;

// Both hooks start out null; until the program installs them, the create button and a double click
// on a value do nothing.
CUIKAttributesDialogRunner gDialogRunner = nullptr;
CUIKAttributeParameterEditor gParameterEditor = nullptr;

// The list of each live page window.
std::map<CUIKWindow*, CUIKEntityListCtrl*>& Lists() {
    // Built on first use. An entry exists only while its list lives: Build adds it, and
    // PostNcDestroy erases it.
    static std::map<CUIKWindow*, CUIKEntityListCtrl*> lists;
    return lists;
}

// A page's list goes with its window, also when the page window takes it
// along: the last pages of a program are never built again.
class AttributeList : public CUIKEntityListCtrl {
public:
    // Made: from here on the list's window deletes it (a failed Create's
    // list is deleted by its maker).
    bool made = false;

protected:
    // While made is false the object must survive this call, because Build still holds the pointer
    // and deletes it after a failed Create. Once made is true the entry goes out of the map first,
    // so GetList can never find a deleted list. The search is by value because the list does not
    // know which page window it is filed under.
    void PostNcDestroy() override {
        if (!made) return;
        auto& lists = Lists();
        for (auto it = lists.begin(); it != lists.end(); ++it)
            if (it->second == this) {
                lists.erase(it);
                break;
            }
        delete this;
    }
};

// Null without a view or when the edited object is not of the class asked for; callers treat both
// as nothing to do.
QzBeObject* EditedBeObject(SetupView* view) {
    QzObject* o = nullptr;
    return view && view->GetEditedObject(&o, kSetupClassBeObject) ? static_cast<QzBeObject*>(o) : nullptr;
}

// Takes null, so the result of GetList can be passed straight in. RDW_UPDATENOW paints before the
// call returns instead of waiting for the next WM_PAINT.
void Repaint(CUIKEntityListCtrl* list) {
    if (list && list->GetSafeHwnd()) list->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}

// The comparers receive pointers to elements of an array of row pointers, as qsort passes them,
// hence the extra dereference.
const CUIKListRow* RowOf(const void* p) { return *static_cast<CUIKListRow* const*>(p); }

}  // namespace

void SetAttributesDialogRunner(CUIKAttributesDialogRunner runner) { gDialogRunner = runner; }
CUIKAttributesDialogRunner GetAttributesDialogRunner() { return gDialogRunner; }
void SetAttributeParameterEditor(CUIKAttributeParameterEditor editor) { gParameterEditor = editor; }
CUIKAttributeParameterEditor GetAttributeParameterEditor() { return gParameterEditor; }

SetupAttributePage* DefaultSetupAttributePage() {
    static SetupAttributePage page;
    return &page;
}

// Every method reaches the list through here. Null means no page window, no list filed under it,
// or a list whose window is gone.
CUIKEntityListCtrl* SetupAttributePage::GetList(SetupView* view) {
    CUIKWindow* w = view ? view->GetPageWindow() : nullptr;
    auto it = w ? Lists().find(w) : Lists().end();
    if (it == Lists().end() || !it->second->GetSafeHwnd()) return nullptr;
    return it->second;
}

void SetupAttributePage::Build(SetupView* view) {
    CUIKWindow* w = view ? view->GetPageWindow() : nullptr;
    CWnd* pageWnd = w ? w->GetWnd() : nullptr;
    if (!pageWnd) return;
    auto& lists = Lists();
    // Destroying the old list also erases its map entry, so the iterator must not be used after
    // this.
    if (auto it = lists.find(w); it != lists.end()) it->second->DestroyWindow();  // which deletes it
    RECT c{0, 0, 0, 0};
    w->GetClientRect(&c);
    // The list ends at H - 34 and the button covers H - 28 to H - 6. With H = 300 that is 266 for
    // the list and 272 to 294 for the button, a gap of 6. Layout has to keep the same numbers.
    const int W = c.right, H = c.bottom;
    // The tip is the program's string "Add Attribute".
    w->AddGraphicItem("Create Attribute", CUIK_GRAPHICITEM_BUTTON, RECT{12, H - 28, 122, H - 6}, GetUIColor(2),
                      kIdCreateAttribute, reinterpret_cast<const char*>(static_cast<std::uintptr_t>(61473)));
    if (auto* button = dynamic_cast<CUIKButton*>(w->GetControl(kIdCreateAttribute))) {
        button->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
        button->LoadBitmaps(940, 941, 942, 942, 940);
    }
    auto* list = new AttributeList;
    if (!list->Create(WS_CHILD | WS_CLIPCHILDREN | WS_BORDER, RECT{12, 12, W - 12, H - 34}, pageWnd,
                      kIdAttributeList)) {
        delete list;
        return;
    }
    // Set only after Create succeeded: from this point the window owns the object, and deleting it
    // directly would free it twice.
    list->made = true;
    // Must come before FillAttributeList, which finds the list through this entry and would
    // otherwise return without adding a row.
    lists[w] = list;
    list->SetStyle(7);
    list->SetColors(GetUIColor(1), GetUIColor(7), GetUIColor(1), GetUIColor(0), GetUIColor(3), GetUIColor(1));
    list->SetHeaderColors(GetUIColor(2), GetUIColor(7), GetUIColor(2), GetUIColor(0), GetUIColor(3));
    list->SetColumnCount(3);
    list->SetColumn(0, "Name", 0, 200);
    list->SetColumn(1, "Category", 0, 200);
    list->SetColumn(2, "Value", 0, 350);
    list->SetFont(GetUIFont(0), TRUE);
    // Only the name and category columns get a comparer of their own; the list starts sorted by
    // name.
    list->SetColumnCompare(0, CompareAttributeNames);
    list->SetColumnCompare(1, CompareAttributeCategories);
    list->SetSortColumn(0);
    FillAttributeList(view);
    // Created without WS_VISIBLE, the list is shown only now, when its columns and rows are in
    // place.
    list->ShowWindow(SW_SHOW);
}

void SetupAttributePage::Layout(SetupView* view) {
    CUIKWindow* w = view ? view->GetPageWindow() : nullptr;
    if (!w) return;
    RECT c{0, 0, 0, 0};
    w->GetClientRect(&c);
    w->SetGraphicItemRect(kIdCreateAttribute, 12, c.bottom - 28, 122, c.bottom - 6);
    // MoveWindow takes a width and a height, where Build gave Create a right and a bottom edge.
    // For a page of 400 by 300 this is 376 by 254 from (12, 12), so the edges are 388 and 266, the
    // same as W - 12 and H - 34.
    if (CUIKEntityListCtrl* list = GetList(view)) list->MoveWindow(12, 12, c.right - 24, c.bottom - 46, TRUE);
}

// Brings the rows in line with the object instead of rebuilding the list, so rows whose attribute
// is still there are left alone.
void SetupAttributePage::Refresh(SetupView* view) {
    CUIKEntityListCtrl* list = GetList(view);
    if (!list) return;
    SyncAttributeList(view);
    Repaint(list);
}

// Adds a row for each attribute without looking for existing ones, so it suits only an empty list,
// as Build has it; SyncAttributeList serves a filled one. Sorting and painting wait until all rows
// are in.
void SetupAttributePage::FillAttributeList(SetupView* view) {
    QzBeObject* object = EditedBeObject(view);
    CUIKEntityListCtrl* list = GetList(view);
    if (!object || !list) return;
    const int n = QzObjectAttributes::GetAttributeCount(object);
    for (int i = 0; i < n; ++i) AddAttributeRow(view, QzObjectAttributes::GetAttributeType(object, i));
    list->SortRows(nullptr, nullptr, FALSE);
    Repaint(list);
}

// Answers 1 when a row was added, 0 when something needed is absent or the type is flagged hidden.
// The name is the row's own text, so cells count from the second column: cell 0 is the category
// and cell 1 the value.
int SetupAttributePage::AddAttributeRow(SetupView* view, int type) {
    QzAttributeManager* manager = QzGetAttributeManager();
    CUIKEntityListCtrl* list = GetList(view);
    QzBeObject* object = EditedBeObject(view);
    if (!manager || !list || !object || (manager->GetAttributeFlags(type) & kAttributeHidden)) return 0;
    const char* name = manager->GetAttributeNameByType(type);
    auto* row = new CUIKListRow(name ? name : "");
    // The type is the row's identity: HasAttributeRow, SyncAttributeList and
    // DeleteSelectedAttributes read it back from here.
    row->data = static_cast<std::uintptr_t>(type);
    list->LinkRow(row, nullptr);
    // Without a category cell 0 is never set; CompareAttributeCategories has to cope with such
    // rows.
    if (const char* category = manager->GetAttributeCategory(type)) {
        auto* cell = new CUIKListCell;
        cell->SetText(category);
        cell->flags = kCategoryCellFlags;
        list->SetCell(row, 0, cell);
    }
    if (QzParameterOut* parameter = QzObjectAttributes::GetAttributeParameter(object, type)) {
        auto* cell = new CUIKListCell;
        // Holds the parameter's id, not its pointer, so each later use looks the object up again
        // and can notice that it is gone. No text is set here; the callback supplies it.
        cell->data = parameter->GetID();
        cell->callback = UpdateAttributeValueText;
        list->SetCell(row, 1, cell);
    }
    return 1;
}

int SetupAttributePage::HasAttributeRow(SetupView* view, int type) {
    CUIKEntityListCtrl* list = GetList(view);
    for (int i = 0; list && i < list->GetRowCount(); ++i)
        if (CUIKListRow* row = list->GetRow(i); row && row->data == static_cast<std::uintptr_t>(type)) return 1;
    return 0;
}

// Drops rows whose attribute the object no longer has, then adds rows for attributes not yet
// listed. Hidden types never get a row, so they reach AddAttributeRow on every sync and are
// refused there.
void SetupAttributePage::SyncAttributeList(SetupView* view) {
    QzBeObject* object = EditedBeObject(view);
    CUIKEntityListCtrl* list = GetList(view);
    if (!object || !list) return;
    // Runs from the end because deleting row i moves the later ones up: with rows 0 to 3, deleting
    // row 2 turns row 3 into row 2, which was already checked.
    for (int i = list->GetRowCount() - 1; i >= 0; --i) {
        CUIKListRow* row = list->GetRow(i);
        if (row && !QzObjectAttributes::HasAttribute(object, static_cast<int>(row->data))) list->DeleteRowAt(i, FALSE);
    }
    const int n = QzObjectAttributes::GetAttributeCount(object);
    for (int i = 0; i < n; ++i) {
        const int type = QzObjectAttributes::GetAttributeType(object, i);
        if (!HasAttributeRow(view, type)) AddAttributeRow(view, type);
    }
}

void SetupAttributePage::DeleteSelectedAttributes(SetupView* view) {
    QzBeObject* object = EditedBeObject(view);
    CUIKEntityListCtrl* list = GetList(view);
    if (!object || !list || list->GetSelectedCount() == 0) return;
    CUIKObject* sender = view->GetEditor();
    // Works on its own copy of the selection, since notifications go out while the loop runs.
    const std::vector<CUIKListRow*> selected = list->GetSelection();
    for (CUIKListRow* row : selected) {
        QzObjectAttributes::RemoveAttribute(object, static_cast<int>(row->data));
        SendUINotification(UINotify::SetupRefresh, sender, nullptr);
    }
    // The attributes are already off the object; this takes away their rows, and the notification
    // after it goes out with both gone.
    list->DeleteSelectedRows(FALSE);
    SendUINotification(UINotify::SetupRefresh, sender, nullptr);
    Invalidate3DViews();
    Repaint(list);
}

// Puts the ids of the selected rows' parameters on the clipboard, not their values; rows without a
// value cell are passed over. Several can be copied, but PasteAttributeValue accepts just one.
void SetupAttributePage::CopySelectedAttributes(SetupView* view) {
    CUIKEntityListCtrl* list = GetList(view);
    if (!list || list->GetSelectedCount() == 0) return;
    theClipBoard.Clear(1);
    for (CUIKListRow* row : list->GetSelection())
        if (CUIKListCell* value = list->GetCell(row, 1)) {
            const auto id = static_cast<QZ_ID>(value->data);
            // The parameter's own id also stands as the clipboard's mode.
            theClipBoard.CopyObject(id, static_cast<int>(id));
        }
}

// Copies the single parameter on the clipboard into every selected row that has a parameter. If
// the source object no longer exists, nothing is pasted and no message appears.
void SetupAttributePage::PasteAttributeValue(SetupView* view) {
    CUIKEntityListCtrl* list = GetList(view);
    if (!list) return;
    const int count = theClipBoard.GetCount();
    if (count == 0) {
        PrintStatus("Nothing to paste", 1);
    } else if (count > 1) {
        PrintStatus("Can only paste one value, please select a single parameter", 1);
    } else if (QzObject* source = theClipBoard.GetSourceObject(0)) {
        const QZ_CLASSID cls = source->GetClassID();
        if (cls != kClassParameterOut && cls != kClassParameterLocal) {
            PrintStatus("Can only paste from parameter values", 1);
        } else {
            for (CUIKListRow* row : list->GetSelection()) {
                CUIKListCell* value = list->GetCell(row, 1);
                QzObject* target = value ? QzGetObject(static_cast<QZ_ID>(value->data)) : nullptr;
                // Rows without a value, or whose parameter is gone, are skipped silently; a failed
                // copy is reported and the loop goes on with the next row.
                if (!target || target->GetClassID() != kClassParameterOut) continue;
                if (static_cast<QzParameterOut*>(target)->CopyValue(static_cast<QzParameterOut*>(source)) != 0)
                    PrintStatus("Parameters are not of same type", 1);
            }
        }
    }
    Repaint(list);
}

void SetupAttributePage::OnNotify(SetupView* view, LPARAM lParam) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    CUIKEntityListCtrl* list = GetList(view);
    if (!nm || !list) return;
    // The NM_ codes are negative while the header's code is unsigned, so the constant is cast
    // before comparing.
    if (nm->code == static_cast<UINT>(NM_KEYDOWN)) {
        const UINT key = reinterpret_cast<NMKEY*>(lParam)->nVKey;
        // The high bit of GetKeyState tells that the key is down; the low bit is only the toggle
        // state.
        const bool control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
        if (key == VK_DELETE) {
            DeleteSelectedAttributes(view);
            SetLevelModified(1);
        } else if (key == 'C' && control) {
            CopySelectedAttributes(view);
        } else if (key == 'V' && control) {
            PasteAttributeValue(view);
        }
    } else if (nm->code == static_cast<UINT>(NM_DBLCLK)) {
        POINT p{0, 0};
        ::GetCursorPos(&p);
        // The cursor position is in screen coordinates, but the hit test works in those of the
        // list.
        list->ScreenToClient(&p);
        int column = -1;
        std::uint32_t flags = 0;
        CUIKListRow* row = list->HitTest(p.x, p.y, &column, &flags);
        // The hit test answers the cell under the point: the value column
        // (the list's column 2) shows cell 1.
        CUIKListCell* value = row && column == 1 ? list->GetCell(row, 1) : nullptr;
        QzObject* parameter = value ? QzGetObject(static_cast<QZ_ID>(value->data)) : nullptr;
        if (!parameter || !gParameterEditor) return;
        {
            // The inner block ends the guard as soon as the editor returns, before the list and
            // the 3D views are repainted.
            TimePauseGuard pause;
            gParameterEditor(static_cast<QzParameterOut*>(parameter));
        }
        Repaint(list);
        Invalidate3DViews();
    }
}

void SetupAttributePage::OnCreateAttribute(SetupView* view) {
    QzBeObject* object = EditedBeObject(view);
    if (!object || !gDialogRunner) return;
    {
        TimePauseGuard pause;
        gDialogRunner(object);
    }
    // The dialog does not say what it changed, so the rows are compared with the object's
    // attributes afterwards.
    SyncAttributeList(view);
    Repaint(GetList(view));
}

// The callback of the value cells: looks up the parameter by the id in the cell and writes its
// current value as text. If the parameter is gone the old text stays.
void UpdateAttributeValueText(void*, int cellIndex, CUIKListCell* cell) {
    if (cellIndex != 1 || !cell) return;
    QzObject* o = QzGetObject(static_cast<QZ_ID>(cell->data));
    if (!o) return;
    auto* parameter = static_cast<QzParameterOut*>(o);
    // The first call, without a buffer, only asks for the length. The buffer gets one char more
    // and a final zero, so the text is terminated whether or not n counts the terminator.
    const int n = parameter->GetStringValue(nullptr, 1);
    if (n > 0) {
        // The text is written as sized: the second call does not update it.
        std::vector<char> text(static_cast<size_t>(n) + 1, '\0');
        parameter->GetStringValue(text.data(), 0);
        text[static_cast<size_t>(n)] = '\0';
        // When there is no string value, "N/A" is written only into a cell that has no text yet;
        // an earlier text is kept.
        cell->SetText(text.data());
    } else if (!cell->text) {
        cell->SetText("N/A");
    }
}

// Orders by name, ignoring case; rows flagged kRowLast come after all others.
int CompareAttributeNames(const void* a, const void* b) {
    const CUIKListRow* ra = RowOf(a);
    const CUIKListRow* rb = RowOf(b);
    const bool la = (ra->flags & kRowLast) != 0, lb = (rb->flags & kRowLast) != 0;
    if (la != lb) return la ? 1 : -1;
    return strcasecmp(ra->text, rb->text);
}

// Orders by category, ignoring case, with the name deciding between equals: "Physics"/"b" and
// "physics"/"A" tie on category, so "A" comes first. Flagged rows lead here, unlike in the name
// order. Then come rows without any cells, without cell 0 and without category text, in that
// order, and last those with a category. Both rows must be tested the same way at each step, or
// the order contradicts itself and the sort breaks.
int CompareAttributeCategories(const void* a, const void* b) {
    const CUIKListRow* ra = RowOf(a);
    const CUIKListRow* rb = RowOf(b);
    const bool la = (ra->flags & kRowLast) != 0, lb = (rb->flags & kRowLast) != 0;
    if (la != lb) return la ? -1 : 1;
    const bool ca = ra->cellCount > 0 && ra->cells, cb = rb->cellCount > 0 && rb->cells;
    if (ca != cb) return ca ? 1 : -1;
    if (!ca) return CompareAttributeNames(a, b);
    const CUIKListCell* ka = ra->cells[0];
    const CUIKListCell* kb = rb->cells[0];
    if (!ka && !kb) return CompareAttributeNames(a, b);
    if (!ka) return -1;
    if (!kb) return 1;
    if (!ka->text || !kb->text) return !ka->text ? (!kb->text ? CompareAttributeNames(a, b) : -1) : 1;
    const int c = strcasecmp(ka->text, kb->text);
    return c ? c : CompareAttributeNames(a, b);
}
