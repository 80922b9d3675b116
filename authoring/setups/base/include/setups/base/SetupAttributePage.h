// The attribute page (page 6, "Attribute SubSetup") of every setup view: the
// edited object's attributes in a three-column list ("Name", "Category",
// "Value") with a "Create Attribute" button that opens the Attributes dialog
// for the object. In the list the Delete key removes the selected
// attributes, Control+C copies their parameters to the editor clipboard and
// Control+V pastes one parameter value into them; a double click on a value
// edits the parameter. The value column follows the parameters at every
// drawing of a row.
//
// Each page window holds its own list (control 1004); building the page
// again replaces it. Hidden attribute types (attribute flag 4) get no row.
// The dialogs the page opens belong to other folders and plug in here.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "mfc/afxwin.h"
#include "setups/base/SetupView.h"

class CUIKEntityListCtrl;
class CUIKListCell;
class QzObject;
class QzParameterOut;

// The attribute flag of types the lists never show.
constexpr std::uint32_t kAttributeHidden = 4;
// The "Create Attribute" button.
constexpr UINT kIdCreateAttribute = 1001;

// What "Create Attribute" runs: the modal Attributes dialog over the object.
using CUIKAttributesDialogRunner = void (*)(QzObject* object);
void SetAttributesDialogRunner(CUIKAttributesDialogRunner runner);
CUIKAttributesDialogRunner GetAttributesDialogRunner();
// What a double click on a value runs: the modal parameter edit dialog.
using CUIKAttributeParameterEditor = void (*)(QzParameterOut* parameter);
void SetAttributeParameterEditor(CUIKAttributeParameterEditor editor);
CUIKAttributeParameterEditor GetAttributeParameterEditor();

class SetupAttributePage : public CUIKSetupAttributePage {
public:
    void Build(SetupView* view) override;
    void Refresh(SetupView* view) override;
    void Layout(SetupView* view) override;
    void OnNotify(SetupView* view, LPARAM lParam) override;
    void OnCreateAttribute(SetupView* view) override;

    // The list of the view's current page window; null when none.
    static CUIKEntityListCtrl* GetList(SetupView* view);
    void FillAttributeList(SetupView* view);
    // 1 when a row was added, 0 for a hidden type.
    int AddAttributeRow(SetupView* view, int type);
    int HasAttributeRow(SetupView* view, int type);
    // Drops the rows of removed attributes and appends rows for new ones.
    void SyncAttributeList(SetupView* view);
    void DeleteSelectedAttributes(SetupView* view);
    void CopySelectedAttributes(SetupView* view);
    void PasteAttributeValue(SetupView* view);
};

// The page every setup view shows unless another is installed.
SetupAttributePage* DefaultSetupAttributePage();

// The value cell's text: the parameter's value as text, "N/A" without one.
void UpdateAttributeValueText(void* row, int cellIndex, CUIKListCell* cell);
// Sort functions of the name and category columns (row pointers).
int CompareAttributeNames(const void* a, const void* b);
int CompareAttributeCategories(const void* a, const void* b);
