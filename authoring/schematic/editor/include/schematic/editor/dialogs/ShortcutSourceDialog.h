// ShortcutSourceDialog (template 638, "Shortcut source Analysis"): the
// modeless list of every shortcut of one parameter element, with the object,
// script and behavior each lies in; Goto (or a double click on a row) brings
// the chosen shortcut into sight. It holds the source only by its node's UI
// object id and checks before every Goto that it still exists.
#pragma once

#include <string>
#include <vector>

#include "host/SchematicDialog.h"

class VNode;

// Where Goto shows a shortcut: the schematic's graph window.
class SchematicNodeShower {
public:
    virtual ~SchematicNodeShower() = default;
    virtual void ShowNode(VNode* node, bool select) = 0;
};

class ShortcutSourceDialog : public SchematicDialog {
public:
    explicit ShortcutSourceDialog(CWnd* parent = nullptr);

    // Nonzero when the node is a parameter element (its id is kept); any
    // other node keeps 0.
    int SetSource(VNode* node);
    void SetVectorWindow(SchematicNodeShower* window) { window_ = window; }
    // Modeless, shown by the caller; the dialog deletes itself once its
    // window is gone when `selfDelete` is set.
    BOOL Create(CWnd* parent, bool selfDelete);

    // The rows: owner, script and behavior texts.
    std::vector<std::vector<std::string>> GetRows() const;
    void Goto();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override;
    void OnOK() override;
    void OnCancel() override;

private:
    // Ends a modal run, or closes the modeless window.
    void End();

    int sourceId_ = 0;
    SchematicNodeShower* window_ = nullptr;
    bool selfDelete_ = false;
    bool modeless_ = false;
};
