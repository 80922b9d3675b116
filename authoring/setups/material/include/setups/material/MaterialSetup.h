// The material setup: MaterialEditor ("MaterialEditor") and its one view
// "Material Setup". The page shows the material's four colours and its
// texture border colour as swatches edited through the colour box, alpha and
// specular power (an edit paired with a slider each), both sided, shade and
// fill modes, the "Used by" list of the meshes and 3D sprites of the current
// scene that use the material, the texture with its setup button, the
// sampling and address modes and the blending modes. Every change goes to
// the material at once.
//
// The editor keeps the page's texture combos and "Used by" lists current as
// objects are created, renamed and deleted. A deletion is seen twice: at
// `ObjectDeleting`, while the object can still be asked its class, the editor
// remembers the id (a listed user, or the material's own texture); at 21 it
// acts on it. The remembered ids are the editor's own, so that every open
// material setup drops its entries.
#pragma once

#include "mfc/afxwin.h"
#include "setups/base/SetupEditor.h"
#include "setups/base/SetupView.h"

constexpr QzGUID kMaterialEditorGuid{kSetupGuidFirst, 0x46053B08};
constexpr std::uint32_t UIK_CLASS_MATERIALEDITOR = 0xC0000096;
constexpr std::uint32_t UIK_CLASS_MATERIALSETUPVIEW = 0xC0000097;

class CUIKColorBox;
class CUIKListCtrl;
class CUIKPopupMenu;
class QzMaterial;

// Control ids of the material page.
enum : UINT {
    kMatUsedByLabel = 129,
    kMatUsedBy = 130,
    kMatShowUserSetup = 131,
    kMatShowTextureSetup = 132,
    kMatAmbientLabel = 201,
    kMatAmbientSwatch = 202,
    kMatDiffuseSwatch = 302,
    kMatSpecularSwatch = 402,
    kMatEmissiveSwatch = 502,
    kMatBorderSwatch = 602,
    kMatBorderLabel = 603,
    kMatAlphaSlider = 206,
    kMatAlphaEdit = 210,
    kMatPowerEdit = 315,
    kMatPowerSlider = 317,
    kMatFillCombo = 601,
    kMatShadeCombo = 611,
    kMatAddressCombo = 621,
    kMatTextureCombo = 631,
    kMatTwoSided = 641,
    kMatSourceBlendCombo = 651,
    kMatDestBlendCombo = 661,
    kMatFilterMinCombo = 671,
    kMatFilterMagCombo = 681,
    kMatTextureBlendCombo = 711,
    kMatCloseColorBox = 12,
};

// The colour slots: 0 ambient, 1 diffuse, 2 specular, 3 emissive, 4 the
// texture border colour.
constexpr int kMaterialSlotCount = 5;
// The swatch of a slot (202, 302, 402, 502, 602); 0 out of range.
UINT MaterialSwatchId(int slot);
// The slot's colour as a GDI colour 0x00BBGGRR; black for other slots.
COLORREF GetMaterialColorRef(QzMaterial* material, int slot);
// Writes red, green and blue into the slot: the diffuse keeps its alpha,
// the other colours get alpha 1, the border colour alpha 0.
void SetMaterialColor(QzMaterial* material, int slot, float red, float green, float blue);

class MaterialEditor : public SetupEditor {
public:
    MaterialEditor(CUIKEntitySet* edited = nullptr, CUIKWindow* frame = nullptr);
    int HandleNotification(CUIKNotification* notification) override;
    CUIKView* CreateView(CUIKString name) override;

    QZ_ID GetPendingTextureID() const { return pendingTexture_; }
    QZ_ID GetPendingUserID() const { return pendingUser_; }

private:
    QZ_ID pendingTexture_ = 0;
    QZ_ID pendingUser_ = 0;
};

class MaterialSetupView : public SetupView {
public:
    MaterialSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask);
    ~MaterialSetupView() override;

    int InitializeView() override;
    int CloseView() override;
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int BuildLines() override;
    int RefreshValues() override;

    void FillTextureCombo();
    // A texture about to be deleted leaves the texture combo; the "Show
    // Texture Setup" button then shows only while the material keeps a
    // texture other than that one.
    void DropTextureEntry(QZ_ID doomed);
    void FillUsedByList();
    void OpenColorBox(int slot);
    void ApplyColorBoxColor();
    // Shows the border colour line for address mode 4, else wipes it; 0
    // when no device context could be had ("Resources low" reported).
    int UpdateBorderLine(int addressMode);

    CUIKColorBox* GetMaterialColorBox() const { return box_; }
    int GetCurrentSlot() const { return slot_; }
    CButton* GetSwatch(int slot) { return slot >= 0 && slot < kMaterialSlotCount ? &swatches_[slot] : nullptr; }
    CUIKPopupMenu* GetUsersMenu() const { return usersMenu_; }
    // The "Used by" list of the current page; null when none.
    CUIKListCtrl* GetUsedByList() const;

private:
    QzMaterial* EditedMaterial();
    void DropColorBox();
    void PaintSwatch(int slot);
    void OpenUserSetup();
    void ShowUsersMenu();
    void ShowTextureButton(bool show);
    LRESULT OnCommand(QzMaterial* material, UINT id, UINT code);
    void OnCommit(QzMaterial* material, UINT id);

    CUIKColorBox* box_ = nullptr;
    CButton swatches_[kMaterialSlotCount];
    int slot_ = 0;
    CUIKPopupMenu* usersMenu_ = nullptr;
    // The list when the framework makes none for list items: the view's own.
    CUIKListCtrl* ownList_ = nullptr;
};
