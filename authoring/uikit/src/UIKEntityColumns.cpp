// The column operations of the entity list and the entity tree, written
// once for both (see UIKHeaderColumns.h).
#include "uikit/UIKHeaderColumns.h"

#include "UIKColumns.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKEntityTreeCtrl.h"
#include "uikit/UIKHeaderCtrl.h"

// Applies column changes to a control's header and, where a width may change, refits the
// horizontal layout. The template methods reach the concrete control through Self() and work on
// its header_, columnCount_ and compares_, leaving the header calls mostly to the uikcolumns
// helpers. The instantiations below generate this code for the list and the tree, and the
// controls' own methods at the end forward to it.
template <class Ctrl>
void CUIKHeaderColumns<Ctrl>::SetColumn(int column, const CString& title, std::uintptr_t, int width) {
    Ctrl& c = Self();
    if (column < 0 || column >= c.columnCount_ || !uikcolumns::HasHeader(c.header_)) return;
    uikcolumns::SetItem(c.header_, column, title, width);
    c.UpdateHorizontalLayout();
}

template <class Ctrl>
void CUIKHeaderColumns<Ctrl>::SetColumnTitle(int column, const CString& title) {
    Ctrl& c = Self();
    if (column >= 0 && column < c.columnCount_) uikcolumns::SetTitle(c.header_, column, title);
}

template <class Ctrl>
void CUIKHeaderColumns<Ctrl>::SetColumnWidth(int column, int width) {
    Ctrl& c = Self();
    if (column < 0 || column >= c.columnCount_ || !uikcolumns::HasHeader(c.header_)) return;
    c.header_->SetItemWidth(column, width);
    c.UpdateHorizontalLayout();
    c.Redraw();
}

template <class Ctrl>
void CUIKHeaderColumns<Ctrl>::SetColumnOrderArray(int* order) {
    uikcolumns::SetOrder(Self().header_, order);
}

template <class Ctrl>
void CUIKHeaderColumns<Ctrl>::GetColumnPosition(int column, int* x, int* width) const {
    uikcolumns::GetPosition(Self().header_, Self().m_hWnd, column, x, width);
}

template <class Ctrl>
void CUIKHeaderColumns<Ctrl>::GetColumnRect(int column, RECT* r) const {
    uikcolumns::GetRect(Self().header_, Self().m_hWnd, column, r);
}

template <class Ctrl>
int CUIKHeaderColumns<Ctrl>::GetColumnFromX(int x) const {
    const Ctrl& c = Self();
    return uikcolumns::FromX(c.header_, c.m_hWnd, c.columnCount_, x, Ctrl::kNoColumnAtX);
}

// Chooses the comparison for later sorting; nothing is sorted here. -1 clears the choice, and a
// column out of range leaves the earlier one standing. compares_ can be shorter than columnCount_,
// hence its own bound.
template <class Ctrl>
void CUIKHeaderColumns<Ctrl>::SetSortColumn(int column) {
    Ctrl& c = Self();
    if (column == -1) {
        c.activeCompare_ = nullptr;
        return;
    }
    if (column < 0 || column >= c.columnCount_ || column >= static_cast<int>(c.compares_.size())) return;
    c.activeCompare_ = c.compares_[static_cast<size_t>(column)];
}

// The template bodies live in this source file, so users elsewhere could not link without these
// instantiations.
template class CUIKHeaderColumns<CUIKEntityListCtrl>;
template class CUIKHeaderColumns<CUIKEntityTreeCtrl>;

void CUIKEntityListCtrl::SetColumn(int column, const CString& title, std::uintptr_t unused, int width) {
    // The base name is needed: unqualified, the call would find this same method and recurse
    // without end.
    CUIKHeaderColumns::SetColumn(column, title, unused, width);
}
void CUIKEntityListCtrl::SetColumnTitle(int column, const CString& title) {
    CUIKHeaderColumns::SetColumnTitle(column, title);
}
void CUIKEntityListCtrl::SetSortColumn(int column) { CUIKHeaderColumns::SetSortColumn(column); }
void CUIKEntityTreeCtrl::SetColumnTitle(int column, const CString& title) {
    CUIKHeaderColumns::SetColumnTitle(column, title);
}
