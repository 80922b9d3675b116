// The hierarchy editor and its "Hierarchy View": the 3D entities of render
// context 0 as a tree of parents and children, each entity's node also
// listing its meshes, their materials and the materials' textures (which
// the view hides by default). Entities are given another parent by
// dragging their items onto another item. Each view saves its three filter
// bits into the composition as a chunk of one 4-byte word.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "managers/common/ManagerViews.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKEntityTreeCtrl.h"

class Qz3dEntity;
class QzObject;
class QzObjectArray;
class HierarchyView;

constexpr std::uint32_t kHierarchyEditorClassId = 0xC000010Cu;
constexpr std::uint32_t kHierarchyViewClassId = 0xC000010Du;
constexpr QzGUID kHierarchyEditorGuid{0x20C95378u, 0x1198258Au};
constexpr const char* kHierarchyEditorName = "Hierarchy Manager Editor";
constexpr const char* kHierarchyViewName = "Hierarchy View";

class HierarchyEditor : public ManagerEditor<HierarchyView> {
public:
    HierarchyEditor(CUIKEntitySet* editedEntity = nullptr, CUIKWindow* window = nullptr);
    ~HierarchyEditor() override;

    int ReceiveNotification(CUIKNotification* notification) override;
    int LoadInterfaceData(QzInterfaceObjectManager* data) override;
    int SaveInterfaceData(QzInterfaceObjectManager* data) override;
};

class HierarchyView : public ManagerView {
public:
    enum : UINT {
        kPopup = 1003,
        kToolbar = 100,
        kExpand = 101,
        kCollapse = 102,
        kMeshButton = 103,
        kMaterialButton = 104,
        kTextureButton = 105,
        kCloseButton = 206,
        kMargin = 501,
        kTree = 1001,
        kCmdShowSetup = 1004,
    };

    HierarchyView(CUIKEditor* editor, CUIKWindow* window = nullptr, unsigned flags = 0);
    ~HierarchyView() override;

    int InitializeView() override;
    int Redraw() override;
    LRESULT HandleMessage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;

    void Layout();
    void Rebuild();
    void Refresh();
    void Clear();
    int AddObjectItem(QzObject* object, CUIKTreeItem* parent, int withChildren);
    void AddEntityWithAncestors(Qz3dEntity* entity);
    void ShowClassItems(QZ_CLASSID classId, int show);
    void SetFilterState(std::uint32_t bits);
    std::uint32_t GetFilterState() const;
    void ToggleFilter(UINT button);
    void ExpandSelection(int expand);
    void OnTreeSelectionChanged();
    void SelectFromSelection(QzObjectArray* array);
    // 1 when the drag started.
    int BeginDragItems();
    // The end of a click in the tree: a drag from a hierarchy view drops its
    // selection onto the item under the cursor.
    void DropOnItem();
    // The drop of this view's selection onto the target (the refusals are
    // reported); what DropOnItem does once it has a target.
    void DropSelectionOn(CUIKTreeItem* target);
    void ReparentItem(CUIKTreeItem* target, CUIKTreeItem* moved);
    void ShowContextMenu(int x, int y);
    CUIKEntityTreeCtrl* GetTree() const { return tree_; }
    CUIKTreeItem* GetRootItem() const { return root_; }
    int AreMeshesHidden() const { return meshesHidden_; }
    int AreMaterialsHidden() const { return materialsHidden_; }
    int AreTexturesHidden() const { return texturesHidden_; }

    // The sort of an item's children: pinned items (0x400) first, then 3D
    // entities by name without regard to case, then the others in the
    // order of their classes and names.
    static int CompareItems(const void* a, const void* b);

private:
    void SyncItem(CUIKTreeItem* item, QzObject* object);
    void SyncEntityItem(CUIKTreeItem* item, Qz3dEntity* entity);
    void SyncMeshItem(CUIKTreeItem* item, QzObject* mesh);
    void SyncMaterialItem(CUIKTreeItem* item, QzObject* material);
    CUIKTreeItem* ChildShowing(CUIKTreeItem* item, QZ_ID object);
    void DrawFilterButtons();

    CUIKEntityTreeCtrl* tree_ = nullptr;
    CImageList* glyphs_ = nullptr;
    int meshesHidden_ = 1;
    int materialsHidden_ = 1;
    int texturesHidden_ = 1;
    CUIKTreeItem* root_ = nullptr;
};
