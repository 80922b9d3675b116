// AttributesDialog (template 586): the modal dialog in which the author sees
// every attribute type of the engine, grouped by category in a tree, adds
// types to the objects being edited, creates categories and types, and
// deletes them. It opens narrow with the tree only ("More >>" widens it to
// the creation panels) or, in manager mode, wide without the buttons that
// add to objects. Refusals are status lines at the error level.
#pragma once

#include <string>

#include "mfc/afxcmn.h"
#include "mfc/afxdlg.h"
#include "mfc/afxwin.h"
#include "uikit/UIKButton.h"

class CUIKEntityTreeCtrl;
class QzObject;
class CUIKTreeItem;
class QzObjectArray;

// The tree's control id.
constexpr UINT kAttributeTreeId = 1001;

class AttributesDialog : public CDialog {
public:
    explicit AttributesDialog(CWnd* parent = nullptr);
    ~AttributesDialog() override;

    // The objects whose attributes change; the caller fills it before
    // DoModal.
    QzObjectArray* objects = nullptr;

    // Opens wide without "Add Selected" and "More >>".
    void SetManagerMode(int on);
    int IsManagerMode() const { return managerMode_; }
    int IsExpanded() const { return expanded_; }
    CUIKEntityTreeCtrl* GetTree() const { return tree_; }

    void FillTree();
    void FillCategoryCombo();
    void FillParameterTypeCombo();
    void ToggleMore();
    void OnCreateAttributeType();
    void OnCreateCategory();
    // Sets the type on every edited behavioral object that lacks it.
    void AddAttributeToObjects(int type);
    void OnAddSelected();
    void OnTreeDoubleClick(CUIKTreeItem* item);
    // The Delete key in the tree: each selected category or type.
    void DeleteSelectedItems();
    // The top-level item of the category named exactly so; null when none.
    CUIKTreeItem* FindCategoryItem(const char* name);
    // The picture button of that id (Close, Add Selected, More, the two
    // Create buttons); null for any other id.
    CUIKWinButton* GetButton(int id);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    // The author's answer to a deletion (OK: true).
    virtual bool Confirm(const char* text, const char* title);

private:
    std::string ItemText(int id);
    void PlaceClose();

    int expanded_ = 0;
    int managerMode_ = 0;
    CUIKEntityTreeCtrl* tree_ = nullptr;
    CImageList images_;
    CUIKWinButton buttons_[5];
};

// Runs the dialog modally over one object, as the setup views' attribute
// page does.
void RunAttributesDialog(QzObject* object);
