// CUIK3DFilterBox: the "3D Layout Filter Box" panel. It lists the
// behavioral objects of the current scene by name, filtered by nine kinds
// (lights, cameras, 2D sprites, 3D objects, characters, frames, curves,
// scripted objects, 3D sprites), and makes the objects selected in the list
// the layout editor's selection. Cancel and Escape give back the selection
// the box opened with; Select keeps the one made.
#pragma once

#include <cstdint>

#include "uikit/UIKDialogWindow.h"

class CUIKListCtrl;
class CUIKPopupMenu;
class QzObject;
class QzObjectArray;

// The kinds, bits of the type filter.
enum : std::uint32_t {
    kFilterLights = 0x1,
    kFilterCameras = 0x2,
    kFilter2dSprites = 0x4,
    kFilter3dObjects = 0x8,
    kFilterCharacters = 0x10,
    kFilterFrames = 0x20,
    kFilterCurves = 0x40,
    kFilterScripted = 0x80,
    kFilter3dSprites = 0x100,
    kFilterAllKinds = 0x1FF,
};

class CUIK3DFilterBox : public CUIKDialogWindow {
public:
    // Opens over the parent window when the layout editor and a current
    // scene exist; IsOpen answers whether it did.
    explicit CUIK3DFilterBox(CUIKWindow* parent);
    ~CUIK3DFilterBox() override;

    int ReceiveNotification(CUIKNotification* notification) override;
    LRESULT HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Rebuilds the list from the scene objects and the filter.
    void FillList();
    // The editor's selected objects selected in the list, the kinds they
    // are of, and the count line.
    void ShowSelection();
    void ShowLockState(int locked);
    // The objects of the selected list items become the editor's selection.
    void ApplySelection();
    void WarnTypeSelected();

    int IsOpen() const { return m_panelOpen; }
    CUIKListCtrl* GetList() const { return m_list; }
    // The count line's text, as drawn last.
    const char* GetCountText() const { return m_countText; }

    std::uint32_t m_typeFilter = kFilterAllKinds;
    std::uint32_t m_selectedTypes = 0;
    int m_panelOpen = 0;
    QzObjectArray* m_savedSelection = nullptr;
    QzObjectArray* m_sceneObjects = nullptr;
    CUIKPopupMenu* m_contextMenu = nullptr;

private:
    void CreateControls();
    void RefillSceneObjects();
    void ClosePanel();
    void RestoreSavedSelection(bool unlock);
    void ToggleType(std::uint32_t bit, UINT button);
    void ShowSetup();
    // A device context of the box's window; null after the status error.
    CDC* LineContext();
    void SetCheck(UINT id, int check);

    CUIKListCtrl* m_list = nullptr;
    bool m_ownsList = false;
    char m_countText[32] = {};
};
