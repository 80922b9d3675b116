// CUIKSchematicFilterBox ("SCHEMATIC FILTER BOX"): a floating panel of one
// schematic view that lists the elements of the scripts the view shows,
// restricted by kind, by a text its names must contain (without regard to
// case) and optionally to the inside of one behavior. Its flat list's
// multiple selection follows the schematic selection both ways; a tree
// shows the behavior hierarchy of the shown scripts. "Select" leaves with
// the selection made in the box, "Cancel" gives the schematic back the
// selection it had when the box opened.
//
// Elements are held by the UI object id of their graph node and looked up at
// each use: an id whose node is gone is skipped (its list item deleted).
#pragma once

#include <cstdint>
#include <string>

#include "uikit/UIKDialogWindow.h"
#include "uikit/UIKList.h"

class CUIKListCtrl;
class CUIKWinTreeCtrl;
class VNode;

// What the filter box asks of the schematic view it belongs to.
class SchematicFilterView {
public:
    virtual ~SchematicFilterView() = default;
    // The view's script nodes, in its order.
    virtual CUIKList* GetScriptList() = 0;
    // The view's selection as node ids, in selection order.
    virtual int GetSelectionIDs(CUIKList* ids) = 0;
    virtual int GetSelectionCount() = 0;
    // The selection operations; `notify` 0 keeps the box out of the change.
    virtual int AddToSelection(VNode* node, int unique, int notify) = 0;
    virtual int RemoveFromSelection(VNode* node, int notify) = 0;
    virtual int DeselectAll(int redraw, int notify) = 0;
    virtual int SelectOnly(VNode* node, int notify) = 0;
    virtual int SetSelection(CUIKList* ids, int notify, int redraw) = 0;
    // 0 when deleted; nonzero when refused or nothing was done.
    virtual int DeleteSelection(int redraw) = 0;
    // Brings the node into sight in the graph window without selecting it.
    virtual void ShowNode(VNode* node) = 0;
    // The check mark of the view's filter box button.
    virtual void SetFilterBoxButton(int check) = 0;
    // Gives the keyboard focus back to the graph window.
    virtual void FocusGraphWindow() = 0;
    virtual void Redraw() = 0;
    // The window the box belongs to.
    virtual CWnd* GetFilterParentWindow() = 0;
};

// Kinds of listed elements (the kind mask).
enum : std::uint32_t {
    kFilterScripts = 0x1,
    kFilterBehaviors = 0x2,
    kFilterBuildingBlocks = 0x4,
    kFilterComments = 0x8,
    kFilterShortcuts = 0x10,
    kFilterInputParameters = 0x20,
    kFilterOutputParameters = 0x40,
    kFilterLocalParameters = 0x80,
    kFilterBehaviorInputs = 0x100,
    kFilterBehaviorOutputs = 0x200,
};

class CUIKSchematicFilterBox : public CUIKDialogWindow {
public:
    CUIKSchematicFilterBox() = default;
    ~CUIKSchematicFilterBox() override;

    // 1, or 0 without a view or when the panel cannot be made. Hidden, with
    // nothing listed.
    int CreateFor(SchematicFilterView* view);
    int IsOpen() const { return open_; }
    void Open();
    // Hides the box, keeping the schematic's selection (in place of the
    // framework window's close: the box lives as long as its view). 0.
    int Close() override;
    void Clear();
    void OnElementSelected(VNode* node);
    void OnElementsSelected(CUIKList* nodes);
    void OnElementDeselected(VNode* node);
    void OnSelectionCleared();
    void RemoveElement(VNode* node);
    int RenameElement(VNode* node);
    void RefreshList(int clear);
    void RefreshTree(int removeHidden);

    // ---- what the panel's controls do (also reached by its messages)
    void ToggleKind(std::uint32_t bit);
    void SetTextFilter(const char* text);
    // The behavior container whose inside is kept (null: no restriction).
    void KeepOnlyChildrenOf(VNode* node);
    void SelectAll();
    void ClearSelection();
    void InvertSelection();
    void ShowInSchematic();
    void DeleteSelection();
    // Renaming in place: whether an edit of the first selected row (or the
    // tree's caret item) may start, 0 yes and 1 no; F2 starts one; the end
    // of an edit renames the node's element (a null or empty text: nothing).
    int BeginRename(bool tree);
    void StartRename();
    void Rename(VNode* node, const char* text, void* treeItem);
    void Cancel();
    void Select();
    // The list's own item change (from the user): an item selected or not.
    void OnListItemChanged(int index, bool selected);
    // One tick of the sync timer; `held` stands for the mouse button or an
    // arrow key held down.
    void OnSyncTimer(bool held);
    void ToggleTreeView();

    // ---- read by the view and the tests
    std::uint32_t GetKindMask() const { return kindMask_; }
    CUIKListCtrl* GetList() const { return list_; }
    CUIKWinTreeCtrl* GetTree() const { return tree_; }
    CUIKList& GetSelectedIds() { return selectedIds_; }
    CUIKList& GetSavedSelection() { return savedSelection_; }
    int IsSyncPending() const { return pendingSync_; }
    int IsListMode() const { return listMode_; }
    std::string GetCountLine() const { return countLine_; }

    int ReceiveNotification(CUIKNotification* notification) override;
    LRESULT HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) override;

    static constexpr UINT_PTR kSyncTimer = 0x8A14F8;

private:
    // The list's and tree's notifications, and the box's buttons and edits.
    LRESULT HandleNotify(LPARAM lParam);
    VNode* EditedNode(bool tree, bool* found);
    // The first selected row of the list; -1 for none.
    int FirstSelectedRow();
    void LookOfButtons();
    LRESULT HandleCommand(WPARAM wParam);
    VNode* NodeOf(DWORD id) const;
    void AddCandidates(VNode* node, const int changes[12], int* added);
    void AddItem(VNode* node, int image);
    void ScheduleSync();
    void UpdateCountLine(int count);
    void SetListRedraw(bool on);
    void AddBehaviorToTree(class QzBehavior* behavior, void* parent);
    void RefreshTreeLabels(void* item);

    int pendingSync_ = 0;
    std::uint32_t kindMask_ = 0;
    std::uint32_t appliedMask_ = 0;
    int open_ = 0;
    SchematicFilterView* view_ = nullptr;
    CUIKList selectedIds_;
    CUIKList savedSelection_;
    CUIKListCtrl* list_ = nullptr;
    bool ownsList_ = false;
    CUIKWinTreeCtrl* tree_ = nullptr;
    int syncing_ = 0;
    std::string textFilter_;
    std::uint32_t parentId_ = 0;
    VNode* parentNode_ = nullptr;
    int listMode_ = 1;
    std::string countLine_;
};
