// The attribute list window: grouping by category, chains of rows for tall
// panels, the panel protocol, drawing and the context menu.
#include "setups/attributes/UIKAttributeListBox.h"

#include <algorithm>
#include <strings.h>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "host/GlobalHelpers.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKPopupMenu.h"

namespace {

// Tested by AddAttribute in a category's flags and by Fill in an attribute type's flags; either
// one keeps the attribute out of the list.
constexpr std::uint32_t kHidden = 4;
// A list box row can be at most 255 pixels high, so FitChain spreads a taller panel over an
// attribute row and continuation rows.
constexpr int kMaxRow = 255;
constexpr int kLineHeight = 20;
constexpr int kHeaderHeight = 40;
constexpr UINT kCopyParameter = 0x100;
constexpr UINT kRemoveAttribute = 0x101;
constexpr const char* kNoCategory = "No Category";

using PanelMaker = HWND (*)(QzParameterOut* parameter, HWND parent, int reserved);

// Client height plus one, with one text line as the minimum: a panel 30 pixels high gives 31, one
// 10 high gives 20. Relayout compares this figure with the height in the record to notice a
// resized panel.
int PanelHeight(HWND panel) {
    RECT c{0, 0, 0, 0};
    ::GetClientRect(panel, &c);
    return std::max(kLineHeight, static_cast<int>(c.bottom) + 1);
}

int PanelWidth(HWND panel) {
    RECT c{0, 0, 0, 0};
    ::GetClientRect(panel, &c);
    return static_cast<int>(c.right);
}

// The list keeps an id and looks the object up at each use, so callers must handle null. The cast
// is unchecked: the id has to belong to a QzBeObject.
QzBeObject* Resolve(QZ_ID id) { return static_cast<QzBeObject*>(QzGetObject(id)); }

// Headers and the attributes of a group follow each other in the order of
// their names, letter case aside, as a sorted list box would keep them.
bool SortsAfter(const char* a, const char* b) { return strcasecmp(a ? a : "", b ? b : "") > 0; }

}  // namespace

CUIKAttributeListBox::CUIKAttributeListBox() = default;

CUIKAttributeListBox::~CUIKAttributeListBox() {
    // The window must go while this class is still alive. In the base destructor WM_DESTROY would
    // no longer reach this WindowProc, which stores the panels' values and frees the records.
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CUIKAttributeListBox::CreateList(CWnd* parent, const RECT& rect, UINT id) {
    // LBS_OWNERDRAWVARIABLE lets rows differ in height, and LBS_HASSTRINGS keeps the texts that
    // AddCategory, FitChain and DrawItem read back. LBS_SORT is absent because the insertion code
    // picks the positions itself.
    return Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS |
                      LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                  rect, parent, id);
}

// Null leaves the previous id in place. No row changes here; that is left to Fill.
void CUIKAttributeListBox::SetObject(QzObject* object) {
    if (object) object_ = object->GetID();
}

// Columns 0 to 2 are name, type and value. A width given for column 2 lasts until the next
// Relayout, which measures it again from the panels.
void CUIKAttributeListBox::SetColumnWidth(int column, int width) {
    if (column < 0 || column > 2) return;
    widths_[column] = width;
    total_ = widths_[0] + widths_[1] + widths_[2];
}

int CUIKAttributeListBox::GetColumnWidth(int column) const { return column >= 0 && column <= 2 ? widths_[column] : 0; }

// Null stands for no window, a row out of range or cleared item data. Callers rely on it when they
// pass -1 for no selection or an index left past the end by deletions.
CUIKAttributeRow* CUIKAttributeListBox::Record(int row) const {
    if (!GetSafeHwnd() || row < 0 || row >= GetCount()) return nullptr;
    const DWORD_PTR data = GetItemData(row);
    return data == static_cast<DWORD_PTR>(LB_ERR) ? nullptr : reinterpret_cast<CUIKAttributeRow*>(data);
}

const CUIKAttributeRow* CUIKAttributeListBox::GetRecord(int row) const { return Record(row); }

// Takes ownership of the record. If the insertion fails the record is deleted and -1 returned, so
// a caller must not touch it after a negative result.
int CUIKAttributeListBox::InsertRow(int index, const char* text, CUIKAttributeRow* record, int height) {
    // The list measures the row while inserting it, before the record is
    // its item data: MeasureItem takes the record from here.
    measuring_ = record;
    const int at = InsertString(index, text ? text : "");
    measuring_ = nullptr;
    if (at < 0) {
        delete record;
        return -1;
    }
    SetItemDataPtr(at, record);
    SetItemHeight(at, static_cast<UINT>(std::min(height, kMaxRow)));
    return at;
}

void CUIKAttributeListBox::DeleteRow(int row) {
    CUIKAttributeRow* record = Record(row);
    // Cleared before the string goes, so that DeleteItem finds null and does not free the same
    // record a second time.
    SetItemData(row, 0);
    delete record;
    DeleteString(static_cast<UINT>(row));
}

void CUIKAttributeListBox::DeleteItem(LPDELETEITEMSTRUCT dis) {
    // Rows leave through DeleteRow, which frees their record first.
    if (dis) delete reinterpret_cast<CUIKAttributeRow*>(dis->itemData);
}

// A negative category is a valid key and finds the "No Category" header. Continuation rows carry a
// category too, hence the test of the kind.
int CUIKAttributeListBox::FindHeader(int category) const {
    for (int i = 0; i < GetCount(); ++i)
        if (const CUIKAttributeRow* r = Record(i); r && r->kind == kAttributeHeaderRow && r->category == category)
            return i;
    return -1;
}

// Does not look for an existing header; AddAttribute asks FindHeader first. The new header goes
// before the first one that sorts after it, so groups stay whole: "Game" added to "Alpha" and
// "Motion" passes Alpha with its rows and stops at Motion.
int CUIKAttributeListBox::AddCategory(int category) {
    QzAttributeManager* manager = QzGetAttributeManager();
    const char* name = category >= 0 && manager ? manager->GetCategoryName(category) : nullptr;
    auto* record = new CUIKAttributeRow;
    record->kind = kAttributeHeaderRow;
    record->category = category;
    record->height = kHeaderHeight;
    const char* text = name ? name : kNoCategory;
    int at = 0;
    while (at < GetCount()) {
        const CUIKAttributeRow* r = Record(at);
        if (r && r->kind == kAttributeHeaderRow) {
            CString other;
            GetText(at, other);
            if (SortsAfter(other, text)) break;
        }
        ++at;
    }
    const int row = InsertRow(at, text, record, kHeaderHeight);
    PositionPanels();
    return row;
}

// The last parameter is ignored, since the position follows from category and name. A type that is
// itself hidden is not refused here; Fill filters those.
int CUIKAttributeListBox::AddAttribute(QzBeObject* object, int type, int) {
    QzAttributeManager* manager = QzGetAttributeManager();
    if (!object || !manager || !GetSafeHwnd()) return -1;
    const int category = manager->GetAttributeCategoryIndex(type);
    if (category >= 0 && (manager->GetCategoryFlags(category) & kHidden)) return -1;
    auto* record = new CUIKAttributeRow;
    record->type = type;
    record->category = category;
    if (QzParameterOut* parameter = QzObjectAttributes::GetAttributeParameter(object, type)) {
        QzParameterManager* pm = QzGetParameterManager();
        QZ_PARAMETER_TYPE* d = pm ? pm->GetParameterTypeDescription(parameter->GetType()) : nullptr;
        if (d && d->UIFunction) {
            // A panel needs a parameter whose type has a UIFunction; other attributes get a plain
            // text row. The new panel becomes a child of the list, is told it was created, and
            // then receives the parameter to show.
            record->panel = reinterpret_cast<PanelMaker>(d->UIFunction)(parameter, m_hWnd, 0);
            if (record->panel) {
                ::SetParent(record->panel, m_hWnd);
                ::SendMessage(record->panel, kPanelCreated, 0, 0);
                ::SendMessage(record->panel, kPanelShowValue, 0, reinterpret_cast<LPARAM>(parameter));
            }
        }
    }
    int header = FindHeader(category);
    if (header < 0) header = AddCategory(category);
    const char* name = manager->GetAttributeNameByType(type);
    // Searches inside the group, up to the next header. Continuation rows are stepped over so that
    // a new row cannot split another attribute's chain, and equal names go behind those present.
    int at = header + 1;
    while (at < GetCount()) {
        const CUIKAttributeRow* r = Record(at);
        if (!r || r->kind == kAttributeHeaderRow) break;
        if (r->kind == kAttributeRow && SortsAfter(manager->GetAttributeNameByType(r->type), name)) break;
        ++at;
    }
    const int h = record->panel ? PanelHeight(record->panel) : kLineHeight;
    record->height = h;
    record->last = 1;
    const int row = InsertRow(at, name, record, h);
    // InsertRow has cut the row to 255 pixels; FitChain adds the pieces for the rest and writes
    // the full height back into the record.
    if (row >= 0 && h > kMaxRow) {
        record->height = kLineHeight;
        FitChain(row, h);
    }
    RemoveStaleAttributes();
    PositionPanels();
    return row;
}

// Makes the rows of one attribute add up to h. For h = 600 there are 600 / 255 = 2 continuation
// rows, and the heights are 255, 255 and 600 - 510 = 90. With h up to 255 the pieces are removed
// and the row stands alone. Surplus pieces go from the end of the chain, which keeps the indices
// before them valid.
void CUIKAttributeListBox::FitChain(int row, int h) {
    CUIKAttributeRow* record = Record(row);
    if (!record) return;
    const int pieces = h > kMaxRow ? h / kMaxRow : 0;
    int existing = 0;
    while (row + 1 + existing < GetCount())
        if (const CUIKAttributeRow* r = Record(row + 1 + existing); r && r->kind == kAttributeContinuationRow)
            ++existing;
        else
            break;
    while (existing > pieces) DeleteRow(row + existing--);
    CString text;
    GetText(row, text);
    while (existing < pieces) {
        auto* piece = new CUIKAttributeRow;
        piece->kind = kAttributeContinuationRow;
        piece->type = record->type;
        piece->category = record->category;
        // Inserted at full height for now; the loop below gives the last piece its remainder.
        InsertRow(row + 1 + existing++, text, piece, kMaxRow);
    }
    SetItemHeight(row, static_cast<UINT>(pieces ? kMaxRow : h));
    record->last = pieces ? 0 : 1;
    for (int i = 1; i <= pieces; ++i) {
        CUIKAttributeRow* piece = Record(row + i);
        const int height = i < pieces ? kMaxRow : h - kMaxRow * pieces;
        piece->height = height;
        piece->last = i == pieces ? 1 : 0;
        SetItemHeight(row + i, static_cast<UINT>(height));
    }
    // The first record holds the height of the whole chain, not of its own row, because Relayout
    // compares it with the panel.
    record->height = h;
}

// Adds what is missing and leaves rows already listed alone, so their panels survive a refill.
// Without an object the list stays as it is.
void CUIKAttributeListBox::Fill() {
    RemoveStaleAttributes();
    QzBeObject* object = Resolve(object_);
    QzAttributeManager* manager = QzGetAttributeManager();
    if (!object || !manager) return;
    const int n = QzObjectAttributes::GetAttributeCount(object);
    for (int i = 0; i < n; ++i) {
        const int type = QzObjectAttributes::GetAttributeType(object, i);
        if (manager->GetAttributeFlags(type) & kHidden) continue;
        bool listed = false;
        for (int r = 0; r < GetCount() && !listed; ++r)
            if (const CUIKAttributeRow* rec = Record(r); rec && rec->kind == kAttributeRow && rec->type == type)
                listed = true;
        if (!listed) AddAttribute(object, type, -1);
    }
}

// Carries values from the object to the panels; StoreAllPanels sends them the other way.
void CUIKAttributeListBox::RefreshValues() {
    QzBeObject* object = Resolve(object_);
    if (!object) return;
    for (int r = 0; r < GetCount(); ++r)
        if (const CUIKAttributeRow* rec = Record(r); rec && rec->kind == kAttributeRow && rec->panel)
            ::SendMessage(rec->panel, kPanelShowValue, 0,
                          reinterpret_cast<LPARAM>(QzObjectAttributes::GetAttributeParameter(object, rec->type)));
}

// Acts on attribute rows alone; headers and continuation rows are ignored. The attribute is taken
// from the object as well as from the list.
void CUIKAttributeListBox::RemoveAttributeAt(int row) {
    CUIKAttributeRow* record = Record(row);
    if (!record || record->kind != kAttributeRow) return;
    if (record->panel && ::IsWindow(record->panel)) ::DestroyWindow(record->panel);
    record->panel = nullptr;
    if (!record->last)
        while (row + 1 < GetCount()) {
            const CUIKAttributeRow* piece = Record(row + 1);
            if (!piece || piece->kind != kAttributeContinuationRow) break;
            // Read before DeleteRow frees the piece.
            const bool last = piece->last != 0;
            DeleteRow(row + 1);
            if (last) break;
        }
    // The record must still exist here for its type, so its own row is deleted afterwards.
    if (QzBeObject* object = Resolve(object_)) QzObjectAttributes::RemoveAttribute(object, record->type);
    DeleteRow(row);
    RemoveEmptyCategories();
    Relayout();
}

void CUIKAttributeListBox::RemoveStaleAttributes() {
    QzBeObject* object = Resolve(object_);
    if (!object) return;
    // Runs backwards because a removal shifts the rows below it. RemoveAttributeAt may also delete
    // a header and a chain, and an index then past the end yields a null record.
    for (int r = GetCount() - 1; r >= 0; --r)
        if (const CUIKAttributeRow* rec = Record(r);
            rec && rec->kind == kAttributeRow && !QzObjectAttributes::HasAttribute(object, rec->type))
            RemoveAttributeAt(r);
}

// A header is empty when it is the last row or is directly followed by another header. Going
// backwards clears several in one pass: of two headers alone in the list, the second goes first
// and leaves the other as the last row.
void CUIKAttributeListBox::RemoveEmptyCategories() {
    for (int r = GetCount() - 1; r >= 0; --r) {
        const CUIKAttributeRow* rec = Record(r);
        if (!rec || rec->kind != kAttributeHeaderRow) continue;
        const CUIKAttributeRow* next = Record(r + 1);
        if (r == GetCount() - 1 || (next && next->kind == kAttributeHeaderRow)) {
            DeleteRow(r);
            Relayout();
        }
    }
}

void CUIKAttributeListBox::Relayout() {
    if (!GetSafeHwnd()) return;
    SetRedraw(FALSE);
    // The value column is measured anew: the widest panel plus one, but not below 100.
    widths_[2] = 100;
    for (int r = 0; r < GetCount(); ++r) {
        CUIKAttributeRow* rec = Record(r);
        if (!rec || rec->kind != kAttributeRow || !rec->panel) continue;
        const int h = PanelHeight(rec->panel);
        if (h != rec->height) {
            // The old height counts too: a panel shrinking from 600 to 100 still has two
            // continuation rows that FitChain must remove.
            if (h > kMaxRow || rec->height > kMaxRow) {
                FitChain(r, h);
            } else {
                SetItemHeight(r, static_cast<UINT>(h));
                rec->last = 1;
            }
            rec->height = h;
        }
        widths_[2] = std::max(widths_[2], PanelWidth(rec->panel) + 1);
    }
    total_ = widths_[0] + widths_[1] + widths_[2];
    SetHorizontalExtent(total_);
    SetRedraw(TRUE);
    // Painting was off during the changes. This repaint also moves the panels, since DrawItem
    // places each one at its row.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CUIKAttributeListBox::PositionPanels() {
    // One pixel right of the type column's end, less the scroll: widths 150 and 100 scrolled by 30
    // put the panels at 221.
    const int x = widths_[0] + widths_[1] - GetScrollPos(SB_HORZ) + 1;
    for (int r = 0; r < GetCount(); ++r) {
        const CUIKAttributeRow* rec = Record(r);
        if (!rec || rec->kind != kAttributeRow || !rec->panel || rec->panel == m_hWnd) continue;
        RECT item{0, 0, 0, 0};
        GetItemRect(r, &item);
        ::SetWindowPos(rec->panel, nullptr, x, item.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    }
}

void CUIKAttributeListBox::StoreAllPanels() {
    for (int r = 0; r < GetCount(); ++r)
        if (const CUIKAttributeRow* rec = Record(r); rec && rec->panel && ::IsWindow(rec->panel))
            ::SendMessage(rec->panel, kPanelStoreValue, 0, 0);
}

void CUIKAttributeListBox::MeasureItem(LPMEASUREITEMSTRUCT mis) {
    if (!mis) return;
    // The item data of a row being inserted is still its text.
    const CUIKAttributeRow* rec = measuring_ ? measuring_ : Record(static_cast<int>(mis->itemID));
    // These sizes are provisional; InsertRow sets the row height as soon as the record is
    // attached.
    if (!rec || rec->kind == kAttributeHeaderRow) {
        mis->itemHeight = kHeaderHeight;
        mis->itemWidth = static_cast<UINT>(total_);
    } else if (!rec->panel) {
        mis->itemHeight = kLineHeight;
        mis->itemWidth = static_cast<UINT>(widths_[0] + widths_[1]);
    } else {
        RECT c{0, 0, 0, 0};
        ::GetClientRect(rec->panel, &c);
        mis->itemHeight = static_cast<UINT>(std::max(kLineHeight, static_cast<int>(c.bottom) + 2));
        mis->itemWidth = static_cast<UINT>(widths_[0] + widths_[1] + PanelWidth(rec->panel) + 1);
    }
}

void CUIKAttributeListBox::DrawItem(LPDRAWITEMSTRUCT dis) {
    if (!dis || GetCount() == 0) return;
    const CUIKAttributeRow* rec = Record(static_cast<int>(dis->itemID));
    if (!rec) return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    const RECT& r = dis->rcItem;
    const int x0 = r.left, nameW = widths_[0], typeW = widths_[1];
    const COLORREF grey = GetUIColor(1), dark = GetUIColor(3), black = 0x000000, white = 0xFFFFFF;
    // Widens a degenerate rectangle to one pixel, so equal x values give a vertical line.
    auto line = [&](int x1, int y1, int x2, int y2, COLORREF c) {
        RECT l{x1, y1, std::max(x2, x1 + 1), std::max(y2, y1 + 1)};
        dc->FillSolidRect(&l, c);
    };
    dc->SetBkMode(TRANSPARENT);
    if (rec->kind == kAttributeHeaderRow) {
        CString name;
        GetText(static_cast<int>(dis->itemID), name);
        const int half = (r.bottom - r.top) / 2;
        SIZE extent = dc->GetTextExtent(name);
        // Text width plus 12, at least 100 and at most the name column: with a column of 200, a
        // text of 60 gives 100 and one of 250 gives 200.
        const int tab = std::min(nameW, std::max(100, static_cast<int>(extent.cx) + 12));
        RECT top{x0, r.top, r.right, r.top + half};
        dc->FillSolidRect(&top, grey);
        RECT tabRect{x0, r.top, x0 + tab, r.top + half};
        dc->FillSolidRect(&tabRect, dark);
        dc->SetTextColor(white);
        dc->SetBkColor(dark);
        dc->SetBkMode(OPAQUE);
        RECT textRect{x0 + 6, r.top, r.right, r.top + half};
        dc->DrawText(name, &textRect, DT_SINGLELINE | DT_VCENTER);
        dc->SetBkMode(TRANSPARENT);
        line(x0 + tab, r.top, x0 + tab, r.top + half, black);
        line(x0, r.top + half - 1, r.right, r.top + half, black);
        RECT bottom{x0, r.top + half, r.right, r.bottom};
        dc->FillSolidRect(&bottom, dark);
        line(x0, r.bottom - 1, r.right, r.bottom, black);
        dc->SetTextColor(black);
        const char* titles[3] = {"Name", "Type", "Value"};
        const int xs[3] = {6, nameW + 6, nameW + typeW + 6};
        for (int i = 0; i < 3; ++i) {
            RECT t{x0 + xs[i], r.top + half, r.right, r.bottom};
            dc->DrawText(titles[i], &t, DT_SINGLELINE | DT_VCENTER);
        }
        line(x0 + nameW, r.top + half, x0 + nameW, r.bottom, black);
        line(x0 + nameW + typeW, r.top + half, x0 + nameW + typeW, r.bottom, black);
        return;
    }
    // A continuation carries on the column lines; name and type are written in the chain's first
    // row.
    if (rec->kind == kAttributeContinuationRow) {
        line(x0 + nameW, r.top, x0 + nameW, r.bottom, dark);
        line(x0 + nameW + typeW, r.top, x0 + nameW + typeW, r.bottom, dark);
        if (rec->last) line(x0, r.bottom - 1, x0 + nameW + typeW, r.bottom, white);
        return;
    }
    // Moving the panel while its row is painted keeps it with the row during scrolling. It is not
    // shown here; PositionPanels does that.
    if (rec->panel)
        ::SetWindowPos(rec->panel, nullptr, nameW + typeW - GetScrollPos(SB_HORZ) + 1, r.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER);
    RECT columns{x0, r.top, x0 + nameW + typeW, r.bottom};
    dc->FillSolidRect(&columns, (dis->itemState & ODS_SELECTED) ? white : grey);
    if (rec->last) line(x0, r.top + rec->height - 1, x0 + nameW + typeW, r.top + rec->height, white);
    CString name;
    GetText(static_cast<int>(dis->itemID), name);
    dc->SetTextColor(black);
    RECT nameRect{x0 + 6, r.top, x0 + nameW, r.top + kLineHeight};
    dc->DrawText(name, &nameRect, DT_SINGLELINE | DT_VCENTER);
    QzAttributeManager* manager = QzGetAttributeManager();
    QzParameterManager* pm = QzGetParameterManager();
    const int parameterType = manager ? manager->GetAttributeParameterType(rec->type) : -1;
    if (QZ_PARAMETER_TYPE* d = pm && parameterType >= 0 ? pm->GetParameterTypeDescription(parameterType) : nullptr) {
        RECT typeRect{x0 + nameW + 6, r.top, x0 + nameW + typeW, r.top + kLineHeight};
        dc->DrawText(d->TypeName, &typeRect, DT_SINGLELINE | DT_VCENTER);
        line(x0 + nameW, r.top, x0 + nameW, r.bottom, dark);
        line(x0 + nameW + typeW, r.top, x0 + nameW + typeW, r.bottom, dark);
    }
}

// Gives the panels' controls the list's own colours; WindowProc comes here for the whole family of
// WM_CTLCOLOR messages.
HBRUSH CUIKAttributeListBox::CtlColor(CDC* dc, UINT) {
    if (dc) {
        dc->SetTextColor(0x000000);
        dc->SetBkColor(GetUIColor(1));
    }
    CBrush* brush = GetUIBrush(GetUIColor(1));
    return brush ? static_cast<HBRUSH>(brush->GetSafeHandle()) : nullptr;
}

// Works on the selected row. Without a selection GetCurSel gives -1 and Record null, so nothing
// happens.
void CUIKAttributeListBox::OnMenuCommand(UINT command) {
    const int row = GetCurSel();
    const CUIKAttributeRow* rec = Record(row);
    if (!rec || rec->kind != kAttributeRow) return;
    if (command == kRemoveAttribute) {
        RemoveAttributeAt(row);
        // Return at once: the removal has freed rec.
        return;
    }
    QzBeObject* object = Resolve(object_);
    QzParameterOut* parameter = object ? QzObjectAttributes::GetAttributeParameter(object, rec->type) : nullptr;
    if (command != kCopyParameter || !parameter) return;
    theClipBoard.Clear(1);
    theClipBoard.CopyObject(parameter->GetID(), 0);
}

void CUIKAttributeListBox::ShowMenu() {
    POINT p{0, 0};
    ::GetCursorPos(&p);
    POINT c = p;
    ScreenToClient(&c);
    // The low word is the nearest row, the high word is nonzero when the point lies outside the
    // client area. The message wants client coordinates, while Track below gets the screen
    // position.
    const DWORD hit = static_cast<DWORD>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(c.x, c.y)));
    const CUIKAttributeRow* rec = Record(static_cast<int>(LOWORD(hit)));
    if (GetCount() == 0 || HIWORD(hit) || !rec || rec->kind != kAttributeRow) return;
    CUIKPopupMenu menu(static_cast<CWnd*>(this));
    menu.AddItem("Copy Parameter", kCopyParameter, FALSE, FALSE, FALSE);
    menu.AddItem("Remove Atribut", kRemoveAttribute, FALSE, FALSE, FALSE);
    menu.Track(p.x, p.y);
}

LRESULT CUIKAttributeListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // A panel reports a new size; the rows are fitted to it and the list takes the focus back.
    case kPanelResized: {
        Relayout();
        SetFocus();
        return 0;
    }
    case kPanelEdited:
        // wParam names the edited panel, which is asked to store its value before the views are
        // redrawn.
        if (wParam) ::SendMessage(reinterpret_cast<HWND>(wParam), kPanelStoreValue, 0, 0);
        if (!QzIsPlaying()) Invalidate3DViews();
        return 0;
    case WM_DESTROY:
    case WM_CLOSE:
        // The children still exist when a parent receives WM_DESTROY, so the panels can store
        // their values here, ahead of the records being freed.
        StoreAllPanels();
        if (message == WM_DESTROY)
            for (int r = 0; r < GetCount(); ++r) {
                delete Record(r);
                // Leaves null for any DeleteItem call that follows while the list box clears
                // itself.
                SetItemData(r, 0);
            }
        break;
    case WM_KEYUP:
        if (wParam == VK_DELETE) OnMenuCommand(kRemoveAttribute);
        break;
    case WM_CTLCOLOR:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), CTLCOLOR_EDIT));
    case WM_ERASEBKGND: {
        RECT c;
        GetClientRect(&c);
        CDC::FromHandle(reinterpret_cast<HDC>(wParam))->FillSolidRect(&c, GetUIColor(1));
        return 1;
    }
    case WM_RBUTTONUP:
        ShowMenu();
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCopyParameter || LOWORD(wParam) == kRemoveAttribute) {
            OnMenuCommand(LOWORD(wParam));
            return 0;
        }
        break;
    case WM_MOUSEWHEEL: {
        // The base class scrolls first, because PositionPanels reads the new row rectangles.
        const LRESULT r = CListBox::WindowProc(message, wParam, lParam);
        PositionPanels();
        return r;
    }
    default:
        break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}
