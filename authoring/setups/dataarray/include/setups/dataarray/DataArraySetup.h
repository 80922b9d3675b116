// The data array setup: DataArrayEditor ("DataArray Editor") and its view
// "Array Setup". The page holds two buttons, "Add Column" and "Add Line",
// and a grid with one row per line of the array and one column per column
// of the array, after a column of row labels (grid column c + 1 shows array
// column c; grid row i shows line i). Commands change the array through the
// engine and then the grid in place; the grid is rebuilt when the
// composition is paused, stepped or reset, or an object was deleted.
//
// The two parameters the view edits Object and Parameter cells through are
// engine objects: they are held by id and made again when a clear-all took
// them.
#pragma once

#include <cstdint>
#include <string>

#include "mfc/afxdlg.h"
#include "setups/base/SetupEditor.h"
#include "setups/base/SetupView.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKSimpleControls.h"

class CUIKEntityListCtrl;
class CUIKLabelEdit;
class CUIKListRow;
class QzDataArray;
class QzParameterOut;

constexpr QzGUID kDataArrayEditorGuid{kSetupGuidFirst, 0x46053B0B};
constexpr std::uint32_t UIK_CLASS_DATAARRAYEDITOR = 0xC000010E;
constexpr std::uint32_t UIK_CLASS_ARRAYSETUPVIEW = 0xC000010F;
constexpr QZ_CLASSID kSetupClassDataArray = 52;

// Control and command ids of the page.
enum : UINT {
    kIdArrayGrid = 2002,
    kIdAddColumn = 2003,
    kIdAddLine = 2004,
    kIdRenameColumn = 2005,
    kIdDeleteColumn = 2006,
    kIdKeyColumn = 2007,
    kIdEditCell = 2008,
    kIdCopyParameter = 2009,
    kIdPasteShortcut = 2010,
    kIdRemoveShortcut = 2011,
    kIdInsertRow = 2012,
    kIdDeleteRow = 2013,
};

// The status line of a refused key value.
constexpr const char* kValueAlreadyInArray = "Value already in the array";

// The engine's text of an element, whatever its length: the buffer the
// engine writes into is measured first.
std::string ArrayElementText(QzDataArray* array, std::uintptr_t element, int column);
// The same for the element of a line; "" for a line or column out of range.
std::string ArrayLineElementText(QzDataArray* array, int line, int column);

class DataArrayEditor : public SetupEditor {
public:
    DataArrayEditor(CUIKEntitySet* edited = nullptr, CUIKWindow* frame = nullptr);
    int HandleNotification(CUIKNotification* notification) override;
    CUIKView* CreateView(CUIKString name) override;
};

class ArraySetupView : public SetupView {
public:
    ArraySetupView(CUIKEditor* editor, CUIKWindow* window, DWORD flags);
    ~ArraySetupView() override;

    int InitializeView() override;
    int CloseView() override;
    int RedrawSelection() override;
    int Redraw() override;
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int BuildLines() override;
    // The grid follows the array by rebuilds: nothing to refresh.
    int RefreshValues() override { return 0; }
    int LayoutLines() override { return LayoutGrid(); }
    int LayoutGrid();

    // The grid's columns (keeping the widths the user gave them) and rows.
    void BuildColumns();
    void BuildRows();
    void RefreshCell(int line, int column);
    void RenumberRows();
    void RetitleColumns();
    void RedrawGrid();

    // Grid commands.
    void AddColumn();
    void AddLine();
    void InsertRow();
    // 1: handled (also when nothing was selected).
    int DeleteSelectedRows();
    // +1 one line down, -1 one line up.
    void MoveSelectedRow(int step);
    void RenameColumn();
    void DeleteColumn();
    void ToggleKeyColumn();
    void ShowContextMenu();

    // Cell editing.
    void EditCell(CUIKListRow* row, int column);
    void EditCellAtCursor();
    void EndInPlaceEdit();
    void CopyParameter();
    void PasteAsShortcut();
    void RemoveShortcut();

    CUIKEntityListCtrl* GetGrid() const { return grid_; }
    HMENU GetContextMenu() const { return menu_; }
    CUIKListRow* GetCurrentRow() const { return currentRow_; }
    int GetCurrentColumn() const { return currentColumn_; }
    int GetCurrentLine() const { return currentLine_; }
    // The parameters of the dialog edits, made again when gone.
    QzParameterOut* GetObjectParameter();
    QzParameterOut* GetValueParameter();

private:
    QzDataArray* EditedArray();
    // 1 when another line than the current one holds the value in the key
    // column (and says so on the status bar).
    int KeyValueTaken(int column, std::uintptr_t value, int size);
    void EditObjectCell(QzDataArray* array, int column);
    void EditParameterCell(QzDataArray* array, int column);
    void FocusGrid();

    CUIKLabelEdit* inPlaceEdit_ = nullptr;
    CUIKListRow* currentRow_ = nullptr;
    int currentColumn_ = 0;
    int currentLine_ = 0;
    QZ_ID objectParameter_ = 0;
    QZ_ID valueParameter_ = 0;
    CUIKEntityListCtrl* grid_ = nullptr;
    HMENU menu_ = nullptr;
};

// "Add Column": the new column's name, type and parameter type.
class AddColumnDialog : public CDialog {
public:
    explicit AddColumnDialog(CWnd* parent = nullptr);

    CUIKWinEdit nameEdit;
    CUIKWinComboBox typeCombo;
    CStatic frameStatic;
    CUIKWinComboBox parameterTypeCombo;
    CBitmapButton cancelButton;
    CBitmapButton okButton;
    CString name = "New Column";
    CString parameterTypeName = "2D Curve";
    CString typeName = "Integer";

    void DrawFrame();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    void OnNcPaint() override;
    BOOL OnNcActivate(BOOL active) override;
    void OnPaint() override;

private:
    void OnTypeChanged();
};

// A column's new name.
class ColumnNameDialog : public CDialog {
public:
    explicit ColumnNameDialog(CWnd* parent = nullptr);

    CBitmapButton okButton;
    CBitmapButton cancelButton;
    CString text;
    CString caption;

    void DrawFrame();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    void OnNcPaint() override;
    BOOL OnNcActivate(BOOL active) override;
};
