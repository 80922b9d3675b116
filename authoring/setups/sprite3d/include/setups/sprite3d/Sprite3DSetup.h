// The 3D sprite setup: Sprite3DEditor ("Sprite3DEditor") and its view
// "3D Sprite Setup". Below the transform lines, page 0 edits the sprite's
// size, its type (billboard, X rotate, Y rotate, orientable; a radio group of
// check boxes), its offset, its texture mapping (two U/V pairs) and its
// material. The "Geometry" page is offered only to an orientable sprite.
// Size, offset and mapping edits need a material: without one the sprite
// keeps its values.
#pragma once

#include "setups/base/SetupEditor.h"
#include "setups/base/SetupView.h"

constexpr QzGUID kSprite3DEditorGuid{kSetupGuidFirst, 0x46053B09};
constexpr std::uint32_t UIK_CLASS_SPRITE3DEDITOR = 0xC0000085;
constexpr std::uint32_t UIK_CLASS_SPRITE3DSETUPVIEW = 0xC0000086;

class QzSprite3D;

// Control ids of the sprite page.
enum : UINT {
    kSpriteWidth = 139,
    kSpriteHeight = 140,
    kSpriteBillboard = 143,
    kSpriteXRotate = 144,
    kSpriteYRotate = 145,
    kSpriteOrientable = 146,
    kSpriteShowMaterial = 149,
    kSpriteOffsetX = 155,
    kSpriteOffsetY = 156,
    kSpriteU1 = 158,
    kSpriteV1 = 159,
    kSpriteU2 = 160,
    kSpriteV2 = 161,
    kSpriteMaterialCombo = 164,
};

class Sprite3DEditor : public SetupEditor {
public:
    Sprite3DEditor(CUIKEntitySet* edited = nullptr, CUIKWindow* frame = nullptr);
    int HandleNotification(CUIKNotification* notification) override;
    CUIKView* CreateView(CUIKString name) override;

    // The material being deleted while it is an edited sprite's material
    // (shared by every 3D sprite setup); 0 when none.
    static QZ_ID GetPendingDeletedMaterial();
};

class Sprite3DSetupView : public SetupView {
public:
    Sprite3DSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask);
    ~Sprite3DSetupView() override;

    int InitializeView() override;
    int CloseView() override;
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int BuildLines() override;
    int RefreshValues() override;

    void FillMaterialCombo();

private:
    QzSprite3D* EditedSprite();
    void SetTypeButtons(int type);
    void ShowMaterialButton(bool show);
    void OnTypeCommand(QzSprite3D* sprite, int type);
    void OnCommit(QzSprite3D* sprite, UINT id);
};
