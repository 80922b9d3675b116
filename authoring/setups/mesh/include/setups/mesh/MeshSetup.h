// The mesh setup: MeshEditor ("MeshEditor") and its view "Mesh Setup". The
// page's upper band shows the display options (visibility, texture wrap, lit
// mode or the pick width of a line mesh), the "Mesh Info" box and the
// "Geometry Info (Local)" box; below a separator, the entities that use the
// mesh ("Used By"), the mesh's material channels and the materials it uses.
//
// A channel row holds its material's id: clicks, blend edits and removals go
// to the channel of that material, so they stay right after a header sort.
#pragma once

#include <cstdint>

#include "setups/base/SetupEditor.h"
#include "setups/base/SetupView.h"
#include "uikit/UIKString.h"

class CUIKEntityListCtrl;
class CUIKListRow;
class CUIKPopupMenu;
class CUIKWinComboBox;
class QzMesh;

constexpr QzGUID kMeshEditorGuid{kSetupGuidFirst, 0x46053B07};
constexpr std::uint32_t UIK_CLASS_MESHEDITOR = 0xC0000087;
constexpr std::uint32_t UIK_CLASS_MESHSETUPVIEW = 0xC0000088;
constexpr QZ_CLASSID kSetupClassMesh = 32;

// Control ids of the mesh page.
enum : UINT {
    kMeshVisible = 130,
    kMeshPickWidth = 134,
    kMeshWrap = 137,
    kMeshLit = 152,
    kMeshVertices = 139,
    kMeshFaces = 140,
    kMeshChannels = 141,
    kMeshType = 142,
    kMeshRadius = 144,
    kMeshMin = 145,
    kMeshMax = 146,
    kMeshBarycenter = 147,
    kMeshChannelList = 148,
    kMeshBlendCombo = 149,
    kMeshMaterialsUsed = 150,
    kMeshUsedBy = 151,
    kMeshShowChannelMaterial = 200,
    kMeshRemoveChannels = 202,
    kMeshShowUsedMaterial = 203,
    kMeshShowEntity = 204,
};

// The blend factor names, entry i for factor i + 1.
extern const char* const kMeshBlendNames[13];

class MeshEditor : public SetupEditor {
public:
    MeshEditor(CUIKEntitySet* edited = nullptr, CUIKWindow* frame = nullptr);
    int HandleNotification(CUIKNotification* notification) override;
    CUIKView* CreateView(CUIKString name) override;

    // The entity of a "Used By" list and the material of a "Materials Used"
    // list or of a channel that are about to be deleted. Each editor keeps
    // its own, so that every open mesh setup drops the row.
    QZ_ID GetPendingEntityId() const { return pendingEntity_; }
    QZ_ID GetPendingMaterialId() const { return pendingMaterial_; }

private:
    QZ_ID pendingEntity_ = 0;
    QZ_ID pendingMaterial_ = 0;
};

class MeshSetupView : public SetupView {
public:
    MeshSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask);
    ~MeshSetupView() override;

    int InitializeView() override;
    int CloseView() override;
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int BuildLines() override;
    int RefreshValues() override;
    // The end of a drag over the page (the main window's left button up).
    int OnLeftButtonUp(UINT keyFlags) override;

    // --- channel list
    // The list while its window exists; null (and forgotten) otherwise.
    CUIKEntityListCtrl* GetChannelList();
    void FillChannelList();
    void AddChannelRow(int index);
    // The channel a row stands for: the channel of the row's material.
    int ChannelOfRow(CUIKListRow* row);
    // Takes a dragged set: materials dropped on the channel list become
    // channels, a bitmap becomes the mesh's preview. 1 when a channel was
    // added or a bitmap taken. The set is released.
    int DropSet(CUIKEntitySet* set);
    // Ends the main window's drag and takes its set.
    int OnDrop(UINT controlId);
    CUIKWinComboBox* GetBlendCombo() const { return blendCombo_; }
    int GetBlendColumn() const { return blendColumn_; }
    int GetBlendChannel() const { return blendChannel_; }
    void CloseBlendCombo();
    void ApplyBlendCombo();

    // --- boxes and usage lists
    void ShowMeshInfo();
    void ShowGeometryInfo();
    void FillUsedByList();
    void FillMaterialsUsedList();

    CUIKPopupMenu* GetContextMenu() const { return menu_; }

private:
    QzMesh* Edited();
    void PageCommand(UINT id, UINT code, bool* changed);
    LRESULT OnNotify(NMHDR* nm, bool* changed);
    // The row and cell under the cursor; null without one.
    CUIKListRow* RowAtCursor(int* cell);
    bool OnChannelClick();
    LRESULT OnChannelDoubleClick();
    void ChannelMenu();
    void UsageMenu(UINT listId);
    void OpenUsageSelection(UINT listId);
    void RemoveSelectedChannels();
    void RemoveChannelByKey();
    void RefreshPickWidth();

    CUIKEntityListCtrl* channelList_ = nullptr;
    CUIKString blendNames_[13];
    CUIKPopupMenu* menu_ = nullptr;
    CUIKWinComboBox* blendCombo_ = nullptr;
    int blendColumn_ = -1;
    int blendChannel_ = -1;
    QZ_ID blendMaterial_ = 0;
};
