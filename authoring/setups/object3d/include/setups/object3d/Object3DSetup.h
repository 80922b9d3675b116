// The 3D object setup: Object3DEditor ("3DObjectEditor") and its view
// "3D Object Setup", the setup of every 3D entity without a setup of its own
// kind: plain entities, 3D objects, characters, body parts and grids. Its
// title follows the edited object's class. Page 0 shows, below the transform
// lines, the entity's meshes (a character's body parts), a panel with the
// current mesh's counts and mode, and for a body part its character with a
// button to the character's setup. Meshes dropped on the view join the
// entity. The authoring application's own helper objects (BeObject flag
// 0x400) are never listed.
//
// A deletion elsewhere is seen twice: at `ObjectDeleting`, while the object
// can still be asked its class, the editor remembers a listed object (or the
// edited body part's character); at 21 it drops the entry or refreshes. The
// remembered ids are the editor's own, so that every open setup listing the
// object drops it.
#pragma once

#include "setups/base/SetupEditor.h"
#include "setups/base/SetupView.h"

constexpr QzGUID kObject3DEditorGuid{kSetupGuidFirst, 0x46053B05};
constexpr std::uint32_t UIK_CLASS_OBJECT3DEDITOR = 0xC0000104;
constexpr std::uint32_t UIK_CLASS_OBJECT3DSETUPVIEW = 0xC0000105;

class CUIKListCtrl;
class CUIKPopupMenu;

// Control and command ids of the 3D object page.
enum : UINT {
    kObjListArea = 136,
    kObjCaptions = 138,
    kObjList = 139,
    kObjListLabel = 140,
    kObjMeshName = 141,
    kObjVertexCount = 142,
    kObjFaceCount = 143,
    kObjChannelCount = 144,
    kObjMeshType = 145,
    kObjMeshLabel = 146,
    kObjCharacterBox = 147,
    kObjCharacterName = 148,
    kObjCharacterLabel = 149,
    kObjShowSetup = 200,
    kObjRemoveMeshes = 202,
    kObjSetCurrent = 203,
    kObjShowCharacter = 205,
};

// What the title rule makes of an object: the view's title and whether a
// mesh shows (so the scale line offers "Set as Unit").
struct Object3DTitle {
    const char* title;
    bool meshShown;
};
Object3DTitle Object3DTitleOf(QzObject* object);

class Object3DEditor : public SetupEditor {
public:
    Object3DEditor(CUIKEntitySet* edited = nullptr, CUIKWindow* frame = nullptr);
    int HandleNotification(CUIKNotification* notification) override;
    CUIKView* CreateView(CUIKString name) override;

    QZ_ID GetPendingListEntry() const { return pendingEntry_; }
    QZ_ID GetPendingCharacter() const { return pendingCharacter_; }

private:
    void RefreshAll(CUIKNotification* notification, QzObject* edited);
    QZ_ID pendingEntry_ = 0;
    QZ_ID pendingCharacter_ = 0;
};

class Object3DSetupView : public SetupView {
public:
    Object3DSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask);
    ~Object3DSetupView() override;

    int InitializeView() override;
    int CloseView() override;
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int BuildLines() override;
    int RefreshValues() override;
    // Ends the main window's drag and drops what it carried.
    int OnLeftButtonUp(UINT keyFlags) override;
    // A set dropped on the view: its meshes join the edited entity (the
    // first one becoming current), its bitmaps the object's preview; the
    // set is released.
    int DropSet(CUIKEntitySet* set);

    void FillObjectList();
    void UpdateCurrentMeshPanel();
    CUIKPopupMenu* GetMenu() const { return menu_; }
    // The object list of the current page; null when none.
    CUIKListCtrl* GetObjectList() const;
    // Fills the context menu as a right click on the list does, without
    // showing it.
    void BuildContextMenu();

    // The class the last refresh of any 3D object view showed.
    static QZ_CLASSID GetLastShownClass();

private:
    void ShowContextMenu();
    void ListMeshes(QzObject* entity, bool skipHelpers);

    CUIKPopupMenu* menu_ = nullptr;
    // The list when the framework makes none for list items: the view's own.
    CUIKListCtrl* ownList_ = nullptr;
};
