// ObjectsInMemoryDialog: a modal list of every engine object with its class,
// id and memory size, and the sum of the sizes; a click on a column heading
// sorts by that column, a second click on the same one reverses the order.
// It takes its snapshot of the objects when it opens.
#pragma once

#include <string>
#include <vector>

#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"

class ObjectsInMemoryDialog : public CDialog {
public:
    static constexpr UINT IDD = 135;
    enum Column { kName, kClass, kId, kSize };

    explicit ObjectsInMemoryDialog(CWnd* parent = nullptr);

    // Sorts the rows by the column as a click on its heading does.
    void SortByColumn(int column);
    int GetSortColumn() const { return sortColumn_; }
    int GetSortDirection() const { return sortDirection_; }
    CListCtrl& GetList() { return list_; }
    // The comparison of two cells of a column: "Name" and "Class" byte by
    // byte (-1, 0, 1), "ID" and "Size" as the difference of their numbers.
    static int CompareCells(int column, const char* a, const char* b);

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static int CompareRows(LPARAM a, LPARAM b, LPARAM self);

    int sortColumn_ = -1;
    int sortDirection_ = 1;
    CListCtrl list_;
    // The texts of the sorted column by row datum while a sort runs.
    std::vector<std::string> sortTexts_;
};
