// BreakpointListDialog (template 671): the list of the debugger's
// breakpoints under a header row per kind, inside the "Breakpoints" window.
// It removes breakpoints and brings their elements into sight; a change of
// the list's selection selects the element in the schematic.
#pragma once

#include <array>

#include "mfc/afxdlg.h"
#include "uikit/UIKButton.h"

class CUIKEntityListCtrl;
class DebuggingToolsDialog;
class VirtualArray;
struct Breakpoint;

class BreakpointListDialog : public CDialog {
public:
    BreakpointListDialog();
    ~BreakpointListDialog() override;

    BOOL Create(CWnd* parent);
    void SetOwner(DebuggingToolsDialog* owner) { owner_ = owner; }
    // Rebuilds the rows from the table (header rows carry no record).
    void FillList(VirtualArray* table);
    CUIKEntityListCtrl* GetList() const { return list_; }
    // The record of the first selected row; null for a header row or none.
    Breakpoint* GetSelectedBreakpoint(bool* headerRow = nullptr);
    void OnRemove();
    void OnRemoveAll();
    void OnGoto();
    void OnSelectionChanged();
    // The owner-drawn bitmap button of a control id; null for another id.
    CUIKWinButton* GetButton(int id);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void Layout(int w, int h);

    DebuggingToolsDialog* owner_ = nullptr;
    CUIKEntityListCtrl* list_ = nullptr;
    std::array<CUIKWinButton, 3> buttons_;
};
