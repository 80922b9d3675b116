// The 2D sprite setup: Sprite2DEditor ("Sprite2DEditor") and its view "2D
// Sprite Setup". The page shows the image and video-memory formats, the slot
// line with its buttons, "Add Textures" and "Remove Current Slot", a 256 by
// 256 preview of the current slot with the source rectangle outlined, the
// colour key (check box, picker, swatch opening the colour box), the flags,
// the file of the current slot, the position, z order and size in pixels or
// in fractions of the render context, and the cropping rectangle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mfc/afxwin.h"
#include "setups/base/SetupEditor.h"
#include "setups/base/SetupView.h"

class CUIKColorBox;
class QzSprite;

constexpr QzGUID kSprite2DEditorGuid{kSetupGuidFirst, 0x46053B0A};
constexpr std::uint32_t UIK_CLASS_SPRITE2DEDITOR = 0xC0000102;
constexpr std::uint32_t UIK_CLASS_SPRITE2DSETUPVIEW = 0xC0000103;
constexpr QZ_CLASSID kSetupClassSprite = 28;

// Control ids of the 2D sprite page.
enum : UINT {
    kSpriteFormat = 601,
    kSpriteVideoFormat = 801,
    kSpriteSlotLabel = 701,
    kSpriteFirst = 203,
    kSpritePrevious = 201,
    kSpriteNext = 202,
    kSpriteLast = 204,
    kSpritePreview = 205,
    kSpriteAlpha = 206,
    kSpriteAddTextures = 500,
    kSpriteRemoveSlot = 501,
    kSpriteColorKey = 301,
    kSpritePicker = 400,
    kSpriteSwatch = 312,
    kSpritePickable = 260,
    kSpriteHomogeneous = 214,
    kSpriteClipToCamera = 215,
    kSpriteRatioOffset = 213,
    kSpriteChangeFile = 811,
    kSpriteFileName = 810,
    kSpriteX = 354,
    kSpriteY = 355,
    kSpriteWidth = 356,
    kSpriteHeight = 357,
    kSpriteZOrder = 361,
    kSpriteBackground = 362,
    kSpriteCropping = 258,
    kSpriteLeft = 256,
    kSpriteTop = 257,
    kSpriteRight = 254,
    kSpriteBottom = 255,
};

// The preview size of a W by H image: its own size, or scaled to fit 256 by
// 256 keeping its aspect.
void SpritePreviewSize(int width, int height, int* pw, int* ph);

class Sprite2DEditor : public SetupEditor {
public:
    Sprite2DEditor(CUIKEntitySet* edited = nullptr, CUIKWindow* frame = nullptr);
    int HandleNotification(CUIKNotification* notification) override;
    CUIKView* CreateView(CUIKString name) override;
};

class Sprite2DSetupView : public SetupView {
public:
    Sprite2DSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask);
    ~Sprite2DSetupView() override;

    int InitializeView() override;
    int CloseView() override;
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int BuildLines() override;
    int RefreshValues() override;

    // --- slots and preview
    void DrawSlotPreview(QzSprite* sprite);
    void DrawSlotFileName(CDC* dc);
    // The slot label, file name, preview and layout views after a slot change.
    int UpdateSlotDisplay();
    // Loads each file into a new slot; the failures are reported.
    void AddSlotFiles(const std::string& directory, const std::vector<std::string>& names);

    // --- colour key
    void OpenColorBox();
    // The modal picker: runs until Escape, a left or a right button.
    // Answers how it ended: 1 Escape, 2 left button, 4 right button, 0
    // nothing to pick.
    int PickColorKey();
    CUIKColorBox* GetKeyColorBox() const { return colourBox_; }

    // --- placement
    void RefreshRatioOffsetLine(CDC* dc);
    void SwitchCoordinates();

    CButton* GetPreviewButton() { return &previewButton_; }
    CButton* GetColorKeyButton() { return &colourKeyButton_; }

private:
    QzSprite* Edited();
    void PageCommand(UINT id);
    void EditCommitted(UINT id);
    void SetSlotLabel(QzSprite* sprite);
    void SetButtonCheck(UINT id, int state);
    // The preview, alpha and colour-key buttons draw themselves and are
    // made again with each build of the page.
    void RecreateOwnerDrawn(const char* name, UINT id, const RECT& r, CWnd* page);
    void DrawSwatch();
    void DeleteColorBox();
    bool InSwatch() const;
    void ChooseFilesToAdd();
    void ChangeFile();
    void RedrawLayout();

    CButton previewButton_;
    CButton alphaButton_;
    CButton colourKeyButton_;
    CUIKColorBox* colourBox_ = nullptr;
};
