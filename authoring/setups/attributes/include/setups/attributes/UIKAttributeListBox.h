// CUIKAttributeListBox: an owner-drawn list box showing the attributes of
// one behavioral object under category headers, in the columns "Name",
// "Type" and "Value". The Value column holds the live edit panel of each
// attribute's parameter, made by the parameter type's own panel function.
// A context menu copies a parameter to the editor clipboard or removes the
// attribute; the Delete key removes it too.
//
// Rows are kept in explicit groups: each header stands for one category
// (found by its index, never by a prefix of its name) and its attributes
// follow it, each with the continuation rows its panel needs. Headers, and
// the attributes of a group, are in the order of their names. A list box row
// is at most 255 pixels high, so a panel needing h >= 256 pixels takes its
// own row of 255 and h / 255 continuation rows, the last one h - 255 x n
// high.
//
// Each row owns a record (its item data); the list frees them.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "mfc/afxctl_std.h"
#include "mfc/afxwin.h"

class QzBeObject;
class QzObject;

// The messages between the list and the parameter edit panels.
enum : UINT {
    kPanelStoreValue = 0x4c9,
    kPanelShowValue = 0x4cb,
    kPanelCreated = 0x4cd,
    kPanelResized = 0x4d1,
    kPanelEdited = 0x4d3,
};

// Row kinds.
enum : int { kAttributeHeaderRow = 0, kAttributeRow = 1, kAttributeContinuationRow = 2 };

struct CUIKAttributeRow {
    int type = -1;      // attribute rows: the attribute type
    int category = -1;  // the category index of the row's group (-1: none)
    int height = 20;    // attribute rows: the whole height; others: their own
    int kind = kAttributeRow;
    int last = 1;  // the last row of an attribute's chain
    HWND panel = nullptr;
};

class CUIKAttributeListBox : public CListBox {
public:
    CUIKAttributeListBox();
    ~CUIKAttributeListBox() override;

    // An owner-drawn list with variable rows, a vertical and a horizontal
    // scroll bar.
    BOOL CreateList(CWnd* parent, const RECT& rect, UINT id);

    void SetObject(QzObject* object);
    void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    int GetTotalWidth() const { return total_; }

    void Fill();
    // The attribute's row, or -1 when its category is hidden.
    int AddAttribute(QzBeObject* object, int type, int position);
    int AddCategory(int category);
    void RefreshValues();
    void RemoveAttributeAt(int row);
    void RemoveStaleAttributes();
    void RemoveEmptyCategories();
    void Relayout();
    void PositionPanels();
    // The row's record; null for none.
    const CUIKAttributeRow* GetRecord(int row) const;
    // The header row of the category; -1 when none.
    int FindHeader(int category) const;
    // The selected row's parameter to the editor clipboard (0x100) or its
    // attribute removed (0x101).
    void OnMenuCommand(UINT command);

protected:
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void DeleteItem(LPDELETEITEMSTRUCT dis) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The list and the panels' controls: black on the interface grey.
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;

private:
    CUIKAttributeRow* Record(int row) const;
    int InsertRow(int index, const char* text, CUIKAttributeRow* record, int height);
    void DeleteRow(int row);
    // Makes the attribute's chain match h (continuation rows added or
    // dropped after it).
    void FitChain(int row, int h);
    void StoreAllPanels();
    void ShowMenu();

    CUIKAttributeRow* measuring_ = nullptr;  // the row being inserted
    QZ_ID object_ = 0;
    int widths_[3] = {150, 150, 100};
    int total_ = 400;
};
