// The list of every engine object in memory.
#include "app/ObjectsInMemoryDialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "zelk_ids.h"

namespace {

// Fills a four-column list with the engine's objects once, when the dialog opens, and sorts it
// when a column header is clicked. The click arrives in WindowProc, which calls SortByColumn; that
// copies the column's texts into sortTexts_ and lets the list call CompareRows. Each row's item
// data ties the two together: it must equal the row's position when a sort begins, so the data is
// set on filling and renumbered after each sort.
CString Number(int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", n);
    return buf;
}

}  // namespace

ObjectsInMemoryDialog::ObjectsInMemoryDialog(CWnd* parent) : CDialog(IDD, parent) {}

BOOL ObjectsInMemoryDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The list control must be attached before columns or rows can be added to it.
    list_.SubclassDlgItem(IDC_OBJECT_LIST, this);
    list_.InsertColumn(kName, "Name", LVCFMT_CENTER, 130);
    list_.InsertColumn(kClass, "Class", LVCFMT_CENTER, 120);
    list_.InsertColumn(kId, "ID", LVCFMT_LEFT, 30);
    list_.InsertColumn(kSize, "Size", LVCFMT_LEFT, 60);

    QzObjectArray* objects = CreateQzObjectArray();
    QzGetObjectListByType(QZCID_OBJECT, objects, 1);
    int total = 0, row = 0;
    for (objects->Reset(); !objects->EndOfList(); objects->Next()) {
        QzObject* o = objects->GetData();
        // A null entry is passed over without advancing row, so the rows stay numbered without
        // gaps.
        if (!o) continue;
        const char* name = o->GetName();
        list_.InsertItem(row, name ? name : "");
        const char* cls = QzClassIDToString(o->GetClassID());
        list_.SetItemText(row, kClass, cls ? cls : "");
        const int size = QzGetObjectSize(o);
        total += size;
        list_.SetItemText(row, kId, Number(static_cast<int>(o->GetID())));
        list_.SetItemText(row, kSize, Number(size));
        // SortByColumn uses this number as the index of the row's text, so it has to start out
        // equal to the row.
        list_.SetItemData(row, static_cast<DWORD_PTR>(row));
        ++row;
    }
    char text[64];
    std::snprintf(text, sizeof text, "Total Object Size = %d", total);
    ::SetDlgItemText(m_hWnd, IDC_OBJECTS_TOTAL, text);
    objects->Clear();
    // The array was created for this one pass and has to be given back here.
    DeleteQzObjectArray(objects);
    return TRUE;
}

// Orders two cell texts, taking null as empty. ID and Size compare as numbers, so "9" comes before
// "10"; as text it would come after.
int ObjectsInMemoryDialog::CompareCells(int column, const char* a, const char* b) {
    a = a ? a : "";
    b = b ? b : "";
    if (column == kId || column == kSize) return std::atoi(a) - std::atoi(b);
    for (;; ++a, ++b) {
        // Unsigned bytes put characters above 127 after the ASCII ones. Case counts: "Zoo" sorts
        // before "apple" because 'Z' is 90 and 'a' is 97.
        const auto ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        // Both texts ended together, so they are equal. If one ends first, its zero byte is the
        // smaller: "ab" comes before "abc".
        if (!ca) return 0;
    }
}

// Called by the list with the item data of two rows, not their present positions, and with the
// dialog as the third value.
int ObjectsInMemoryDialog::CompareRows(LPARAM a, LPARAM b, LPARAM self) {
    auto* d = reinterpret_cast<ObjectsInMemoryDialog*>(self);
    const auto count = static_cast<LPARAM>(d->sortTexts_.size());
    // Data that is no index into sortTexts_ counts as equal rather than being read out of bounds.
    if (a < 0 || b < 0 || a >= count || b >= count) return 0;
    return d->sortDirection_ * CompareCells(d->sortColumn_, d->sortTexts_[static_cast<size_t>(a)].c_str(),
                                            d->sortTexts_[static_cast<size_t>(b)].c_str());
}

void ObjectsInMemoryDialog::SortByColumn(int column) {
    if (column == sortColumn_) {
        // A repeated click on the same column reverses the order; another column starts again in
        // ascending order.
        sortDirection_ = -sortDirection_;
    } else {
        sortDirection_ = 1;
        sortColumn_ = column;
    }
    // Each row's datum is its position: the texts are read by it before the
    // list starts moving its rows.
    const int n = list_.GetItemCount();
    sortTexts_.assign(static_cast<size_t>(n), std::string());
    for (int i = 0; i < n; ++i) {
        const auto datum = static_cast<size_t>(list_.GetItemData(i));
        if (datum < sortTexts_.size()) sortTexts_[datum] = static_cast<const char*>(list_.GetItemText(i, column));
    }
    list_.SortItems(&ObjectsInMemoryDialog::CompareRows, reinterpret_cast<DWORD_PTR>(this));
    sortTexts_.clear();
    // After sorting, the rows carry their old positions, for example 2, 0, 1. Renumbering them 0,
    // 1, 2 restores the rule that the next sort depends on.
    for (int i = 0; i < n; ++i) list_.SetItemData(i, static_cast<DWORD_PTR>(i));
}

LRESULT ObjectsInMemoryDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && lParam) {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm->idFrom == IDC_OBJECT_LIST && nm->code == LVN_COLUMNCLICK) {
            SortByColumn(reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem);
            // A handled header click ends here and does not reach CDialog.
            return 1;
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
