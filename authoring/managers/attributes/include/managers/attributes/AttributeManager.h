// The attribute manager editor and its "Attributes Manager" view: on the
// left the engine's attribute categories with their attribute types, on the
// right every object of the level carrying one of the selected types, with
// the value of its attribute parameter. Categories and types are created
// through the Attributes dialog, renamed in place and deleted from the
// tree; values are copied, pasted, edited and removed from the list.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "managers/common/ManagerViews.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKEntityTreeCtrl.h"

class CUIKPopupMenu;
class QzBeObject;
class ZelkSplitBar;
class AttributeManagerView;

constexpr std::uint32_t kAttributeManagerEditorClassId = 0xC000010Au;
constexpr std::uint32_t kAttributeManagerViewClassId = 0xC000010Bu;
constexpr QzGUID kAttributeManagerEditorGuid{0xF1B5D2EAu, 0xF722F75Du};
constexpr const char* kAttributeManagerEditorName = "Attribut Manager Editor";
constexpr const char* kAttributeManagerViewName = "Attributes Manager";
// The category item that gathers the types of no category.
constexpr const char* kNoCategoryLabel = "-No Category-";
// The engine keeps at most this many characters of a type's name.
constexpr int kAttributeNameMax = 63;

class AttributeManagerEditor : public ManagerEditor<AttributeManagerView> {
public:
    AttributeManagerEditor(CUIKEntitySet* editedEntity = nullptr, CUIKWindow* window = nullptr);
    ~AttributeManagerEditor() override;

    int ReceiveNotification(CUIKNotification* notification) override { return HandleNotification(notification); }
    int LoadInterfaceData(QzInterfaceObjectManager*) override { return 0; }
    int SaveInterfaceData(QzInterfaceObjectManager*) override { return 0; }
    int HandleNotification(CUIKNotification* notification);
};

class AttributeManagerView : public ManagerView {
public:
    enum : UINT {
        kTitle = 100,
        kFree = 101,
        kAddCategory = 102,
        kCopyButton = 103,
        kPasteButton = 104,
        kCloseButton = 109,
        kList = 1001,
        kSplit = 1001,
        kTree = 1002,
        kPopup = 1003,
    };
    enum : UINT {
        kCmdCreate = 1100,
        kCmdRename = 1101,
        kCmdDelete = 1102,
        kCmdCopy = 1103,
        kCmdPaste = 1104,
        kCmdRemove = 1105,
    };

    AttributeManagerView(CUIKEditor* editor, CUIKWindow* window = nullptr, unsigned flags = 0);
    ~AttributeManagerView() override;

    int InitializeView() override;
    int Redraw() override;
    LRESULT HandleMessage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The tree.
    void LayoutControls();
    void FitToSplitBar();
    void RebuildTree();
    void Refresh();
    void CreateAttributeOrCategory();
    void RenameSelected();
    // Commits the in-place edit of the item with the text.
    void CommitRename(CUIKTreeItem* item, const char* text);
    void DeleteSelected();
    void OnTreeKey(UINT key);
    void ShowContextMenu(UINT controlId);
    // The entries the tree's menu gets for the item (a right click on it),
    // and the list's.
    void BuildTreeMenu(CUIKTreeItem* item, CUIKPopupMenu* menu);
    void BuildListMenu(CUIKPopupMenu* menu);
    CUIKTreeItem* FindCategoryItem(int category);
    CUIKTreeItem* FindCategoryItemByLabel(const char* label);
    void OnAttributeRegistered(int type);
    void OnAttributeUnregistered(int type);
    void OnCategoryRemoved(const char* name);
    void OnCategoryAdded(const char* name);
    void OnCategoryRenamed(int index);
    void OnAttributeRenamed(int type);
    void OnClearAll();

    // The value list.
    void RebuildList();
    void RefreshList();
    int AddListRow(QzObject* object, int type);
    int HasRow(QzObject* object, int type);
    void CopyValues();
    void PasteValue();
    void RemoveAttributeFromObjects();
    void SelectAllRows();
    void OnListKey(UINT key);
    int EditRowValue(CUIKListRow* row, int column);
    void DisableValueWindows();
    void EnableValueWindows();
    static void FormatAttributeValue(void* row, int cellIndex, CUIKListCell* cell);
    static int CompareRowsByObject(const void* a, const void* b);
    static int CompareRowsByAttribute(const void* a, const void* b);
    static int CompareRowsByValue(const void* a, const void* b);

    CUIKEntityTreeCtrl* GetTree() const { return tree_; }
    CUIKEntityListCtrl* GetList() const { return list_; }
    ZelkSplitBar* GetSplitBar() const { return split_; }

private:
    // What HandleMessage hands on: a command of a button or a menu entry,
    // a notification of the tree, the list or the split bar, and the end of
    // an in-place edit of a tree item.
    void OnCommand(UINT id);
    LRESULT OnNotify(const NMHDR* hdr, LPARAM lParam);
    void CommitTreeLabelEdit();
    CUIKTreeItem* AddAttributeItem(CUIKTreeItem* parent, int type, const char* noParameterText);
    std::uint32_t ItemFlags(CUIKTreeItem* item);
    void EnableValueWindowsTo(int enable);

    CUIKEntityTreeCtrl* tree_ = nullptr;
    CUIKEntityListCtrl* list_ = nullptr;
    ZelkSplitBar* split_ = nullptr;
    CImageList* glyphs_ = nullptr;
};
